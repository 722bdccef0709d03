/*
 * Converts a forum's posts order to and from its one-line form through kKeyNames, which has no
 * entry for index order, so index order writes as "" and any line that is not recognised reads
 * back as index order.
 */
#include "posts/postsorder.h"

#include <array>
#include <utility>

namespace corvada {

namespace {

constexpr std::array<std::pair<PostsOrder::Key, std::string_view>, 3> kKeyNames = {{
    {PostsOrder::Key::Title, "title"}, {PostsOrder::Key::Author, "author"}, {PostsOrder::Key::Date, "date"}}};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::string postsOrderText(const PostsOrder& order) {
    for (const auto& [key, name] : kKeyNames)
        if (key == order.key) return std::string(name) + (order.descending ? " descending" : " ascending");
    return {};
}

// Splits at the first space: "date descending" gives Date, descending; a missing direction, a tab
// as separator or an unknown name such as "index ascending" gives the default.
PostsOrder parsePostsOrder(std::string_view text) {
    text = trimmed(text);
    const size_t blank = text.find(' ');
    const std::string_view name = text.substr(0, blank);
    const std::string_view way = blank == std::string_view::npos ? std::string_view() : trimmed(text.substr(blank + 1));
    if (way != "ascending" && way != "descending") return {};
    for (const auto& [key, keyName] : kKeyNames)
        if (keyName == name) return {key, way == "descending"};
    return {};
}

}  // namespace corvada
