// Finding the post a publication added in the index the service answered with.
#include <gtest/gtest.h>

#include "posts/publishedpost.h"

namespace corvada {
namespace {

TEST(PublishedPost, ContentIdsOfCompleteGroups) {
    EXPECT_EQ(indexContentIds("9,0\na\nt\nTitle\nQmA\n1\nb\nt\nOther\nQmB\n2\nc\nt\nCut\nQmC\n"),
              (std::vector<std::string>{"QmA", "QmB"}));
    EXPECT_TRUE(indexContentIds("").empty());
    EXPECT_TRUE(indexContentIds("9,0").empty());
}

TEST(PublishedPost, PrefersTheNewPostWithThePublishedTitle) {
    const auto rec = [](const char* cid, const char* title) {
        TMyRec r;
        r.cid = cid;
        r.title = title;
        return r;
    };
    const TMyRec a = rec("QmA", "Report"), b = rec("QmB", "Report"), c = rec("QmC", "Other"),
                 d = rec("QmD", "Report");
    using Ids = std::vector<std::string>;
    const struct {
        Ids before;
        std::vector<const TMyRec*> listed;
        int row;
    } cases[] = {
        {{"QmA"}, {&a, &b, &c}, 1},          // the new one among two of that title
        {{"QmA", "QmB"}, {&a, &b, &c}, 2},   // no new one of that title: the new one
        {{}, {&c, &d, &b}, 2},               // all new: the last of that title
        {{"QmA", "QmB"}, {&a, &b}, 1},       // nothing new: the last of that title
        {{"QmC"}, {&c}, -1},
        {{}, {}, -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(publishedPostRow(cases[i].before, cases[i].listed, "Report"), cases[i].row) << i;
}

}  // namespace
}  // namespace corvada
