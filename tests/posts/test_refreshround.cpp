// The notification's text and the jittered interval of background refresh rounds.
#include <gtest/gtest.h>

#include "posts/refreshround.h"

using corvada::ForumRoundResult;

namespace {

// Both arrived and newPosts are set to n. The failed flag lets a case check that a failed forum is
// left out.
ForumRoundResult arrived(const std::string& forum, int n, bool failed = false) {
    ForumRoundResult r;
    r.forumId = forum;
    r.arrived = n;
    r.newPosts = n;
    r.failed = failed;
    return r;
}

// Forums with zero posts, and failed ones, are omitted, and one post takes the singular. Lines are
// joined by newline with no trailing one, and an empty result list gives empty text.
TEST(RefreshRound, ArrivalsTextNamesEachForumWithNewPostsInOrder) {
    struct Case {
        std::vector<ForumRoundResult> results;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{arrived("TheZanyJournal", 0)}, ""},
        {{arrived("TheZanyJournal", 1)}, "TheZanyJournal: 1 new post"},
        {{arrived("TheZanyJournal", 2)}, "TheZanyJournal: 2 new posts"},
        {{arrived("a", 3), arrived("b", 0), arrived("c", 1, true), arrived("d", 1)},
         "a: 3 new posts\nd: 1 new post"},
    };
    for (const Case& c : cases) EXPECT_EQ(corvada::arrivalsText(c.results), c.text);
}

TEST(RefreshRound, IntervalIsSpreadTwentyPercentEitherWayAndZeroTurnsItOff) {
    using std::chrono::milliseconds;
    EXPECT_EQ(corvada::jitteredInterval(15, 0.0), milliseconds(720000));
    EXPECT_EQ(corvada::jitteredInterval(15, 0.5), milliseconds(900000));
    EXPECT_GE(corvada::jitteredInterval(15, 0.999999), milliseconds(1079990));
    EXPECT_LT(corvada::jitteredInterval(15, 0.999999), milliseconds(1080000));
    EXPECT_EQ(corvada::jitteredInterval(0, 0.5), milliseconds(0));
    EXPECT_EQ(corvada::jitteredInterval(-3, 0.5), milliseconds(0));
}

}  // namespace
