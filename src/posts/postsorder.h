#pragma once
#include <string>
#include <string_view>

namespace corvada {

// The order a forum's posts list is shown in: the index's (as published), or sorted by title,
// author or date, either way round. Kept per forum as one line, e.g. "date descending".
struct PostsOrder {
    enum class Key { Index, Title, Author, Date };
    Key key = Key::Index;
    bool descending = false;

    bool operator==(const PostsOrder&) const = default;
};

// The line kept for an order ("" for index order).
std::string postsOrderText(const PostsOrder& order);
// The order a kept line names; index order for an empty, unknown or damaged line.
PostsOrder parsePostsOrder(std::string_view text);

}  // namespace corvada
