/*
 * Tag comparison, splitting and collecting. The ordering folds only ASCII letters, and TagSet keys
 * a std::set on that ordering, so spellings that differ only in ASCII case are one entry and the
 * first one added is kept.
 */
#include "posts/tagset.h"

#include <algorithm>

namespace corvada {
namespace {

unsigned char foldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Space and every control byte up to 32 count as blank; bytes of 128 and up are never trimmed.
bool isTrimmed(unsigned char c) { return c <= 32; }

std::string_view trimView(std::string_view s) {
    while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

bool tagEqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

bool tagLessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // The bytes are compared as unsigned, so UTF-8 bytes sort after all ASCII and "a"
            // sorts before "B".
            return foldAscii(static_cast<unsigned char>(x)) < foldAscii(static_cast<unsigned char>(y));
        });
}

std::vector<std::string_view> splitTagItems(std::string_view tags, bool trimItems) {
    std::vector<std::string_view> items;
    size_t start = 0;
    // Runs once past the last comma so the final item is read: "a,b," yields "a" and "b", and an
    // empty line yields one empty item, which is dropped.
    while (start <= tags.size()) {
        size_t comma = tags.find(',', start);
        if (comma == std::string_view::npos) comma = tags.size();
        std::string_view item = tags.substr(start, comma - start);
        if (trimItems) item = trimView(item);
        if (!item.empty()) items.push_back(item);
        start = comma + 1;
    }
    return items;
}

bool TagSet::add(std::string_view tag) {
    if (contains(tag)) return false;
    tags_.emplace(tag);
    return true;
}

std::string tagText(const std::vector<std::string>& selectedTags) {
    std::string text;
    // {"x","y"} gives "x,y,"; an empty list gives an empty string.
    for (const auto& t : selectedTags) text += t + ",";
    return text;
}

}  // namespace corvada
