/*
 * Checks that every order written by postsOrderText reads back unchanged through parsePostsOrder,
 * and that any line the parser rejects yields the default order.
 */
#include <gtest/gtest.h>

#include "posts/postsorder.h"

namespace corvada {
namespace {

using Key = PostsOrder::Key;

TEST(PostsOrder, KeptLinesReadBackAndDamagedOnesMeanIndexOrder) {
    for (const PostsOrder order : {PostsOrder{Key::Title, false}, PostsOrder{Key::Author, true},
                                   PostsOrder{Key::Date, true}, PostsOrder{Key::Date, false}})
        EXPECT_EQ(parsePostsOrder(postsOrderText(order)), order) << postsOrderText(order);
    // The default order writes as an empty line, which parses back to the default.
    EXPECT_EQ(postsOrderText({}), "");
    EXPECT_EQ(parsePostsOrder("date descending\r\n"), (PostsOrder{Key::Date, true}));  // edited on Windows
    // Wrong case, a missing or extra word, and "index ascending" are all rejected.
    for (const char* damaged : {"", "date", "date sideways", "size ascending", "Date descending", "index ascending",
                                "title ascending extra", "descending"})
        EXPECT_EQ(parsePostsOrder(damaged), PostsOrder{}) << damaged;
}

}  // namespace
}  // namespace corvada
