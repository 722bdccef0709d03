// Threads built from the index alone: where each post goes, what a forged reference does, the
// bounded display depth, the summaries and tails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posts/forumindex.h"
#include "posts/forumposts.h"
#include "posts/threads.h"

namespace corvada {
namespace {

struct Post {
    std::string cid, tags, author = "ann";
};

// Keeps the given order, so a position in this vector is the pos that rows, summaries and depthOf
// name; each title is "T" plus the cid.
std::vector<TMyRec> records(const std::vector<Post>& posts) {
    std::vector<TMyRec> recs;
    for (const Post& p : posts) {
        TMyRec& rec = recs.emplace_back();
        rec.cid = p.cid;
        rec.tags = p.tags;
        rec.title = "T" + p.cid;
        rec.author = p.author;
    }
    return recs;
}

// Rows as "cid" preceded by one "." per level: "A .B ..C D".
std::string shown(const std::vector<TMyRec>& recs, const std::vector<Threads::Row>& rows) {
    // The dots come from Row.depth, which rows() caps at the display depth, not from depthOf.
    std::string text;
    for (const Threads::Row& row : rows)
        text += (text.empty() ? "" : " ") + std::string(std::size_t(row.depth), '.') + recs[row.pos].cid;
    return text;
}

std::string threaded(const std::vector<Post>& posts) {
    const std::vector<TMyRec> recs = records(posts);
    Threads threads;
    threads.build(recs);
    return shown(recs, threads.rows());
}

// Tags of a reply to cid: a plain news tag, then the reference, each item ending in a comma.
std::string re(const std::string& cid) { return "news,~reply:" + cid + ","; }

TEST(Threads, WhereEachPostGoes) {
    struct Case {
        const char* what;
        std::vector<Post> posts;
        std::string rows;
    } cases[] = {
        {"no replies", {{"A", "news,"}, {"B", ""}}, "A B"},
        {"replies nest under their parents in index order",
         {{"A", ""}, {"B", ""}, {"C", re("A")}, {"D", re("B")}, {"E", re("C")}, {"F", re("A")}},
         "A .C ..E .F B .D"},
        {"a parent the index does not list", {{"A", ""}, {"B", re("QmGone")}}, "A B"},
        {"a parent listed later than its reply", {{"A", re("B")}, {"B", ""}}, "A B"},
        {"a post naming itself", {{"A", re("A")}, {"B", ""}}, "A B"},
        {"a cycle: only the later half holds", {{"A", re("B")}, {"B", re("A")}}, "A .B"},
        {"a cycle of three", {{"A", re("C")}, {"B", re("A")}, {"C", re("B")}}, "A .B ..C"},
        {"garbage after the prefix", {{"A", ""}, {"B", "~reply:A!,"}, {"C", "~reply:,"}}, "A B C"},
        {"two references, even the same twice",
         {{"A", ""}, {"B", ""}, {"C", "~reply:A,~reply:B,"}, {"D", "~reply:A,~reply:A,"}}, "A B C D"},
        {"the prefix with other letter case still names a parent", {{"A", ""}, {"B", "~Reply:A,"}}, "A .B"},
        {"a CID listed twice: replies go to its first listing",
         {{"A", ""}, {"B", ""}, {"A", re("B")}, {"C", re("A")}}, "A .C B .A"},
    };
    // Traced: in the two-post cycle A's reference to B is dropped because B comes later, so only B
    // under A holds; with A listed twice, the second A answers B and sits under it, while C's
    // reference to A goes to the first A, giving "A .C B .A".
    for (const Case& c : cases) EXPECT_EQ(threaded(c.posts), c.rows) << c.what;
}

TEST(Threads, AChainFiftyDeepIsListedWhole_FlattenedBeyondTheDisplayDepth) {
    std::vector<Post> posts{{"P0", ""}};
    for (int i = 1; i < 50; ++i) posts.push_back({"P" + std::to_string(i), re("P" + std::to_string(i - 1))});
    posts.push_back({"Other", ""});
    const std::vector<TMyRec> recs = records(posts);
    Threads threads;
    threads.build(recs);
    // depthOf reports the true depth of 49, while the rows below clamp each Row.depth to
    // kMaxDisplayDepth.
    EXPECT_EQ(threads.depthOf(49), 49);
    EXPECT_EQ(threads.rootOf(49), 0u);
    const std::vector<Threads::Row> rows = threads.rows();
    ASSERT_EQ(rows.size(), 51u);
    for (std::size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(rows[i].pos, i);
        EXPECT_EQ(rows[i].depth, std::min(int(i), Threads::kMaxDisplayDepth)) << i;
    }
    // The root listed after the chain returns to depth 0 at position 50.
    EXPECT_EQ(rows[50], (Threads::Row{50, 0}));
    // Every post of the chain counts as a reply to its root, and the chain's end at position 49 is
    // the last activity.
    EXPECT_EQ(threads.summaryOf(0).replies, 49);
    EXPECT_EQ(threads.summaryOf(0).lastPos, 49u);
    // A chain as long as a forged index can make walks without recursion.
    std::vector<Post> longChain{{"Q0", ""}};
    for (int i = 1; i < 100000; ++i) longChain.push_back({"Q" + std::to_string(i), re("Q" + std::to_string(i - 1))});
    const std::vector<TMyRec> longRecs = records(longChain);
    threads.build(longRecs);
    EXPECT_EQ(threads.threadRows(99999).size(), 100000u);
}

TEST(Threads, SummariesCountRepliesLastActivityAndNewReplies) {
    std::vector<TMyRec> recs =
        records({{"A", ""}, {"B", ""}, {"C", re("A")}, {"D", re("B")}, {"E", re("C")}, {"F", ""}});
    recs[2].isNew = recs[4].isNew = recs[5].isNew = true;  // F is new but starts its own thread
    Threads threads;
    threads.build(recs);
    const Threads::Summary& a = threads.summaryOf(4);  // any post of the thread names it
    // A's thread holds C and E, both marked new, so it has two replies, two new ones, and E at
    // position 4 as its last.
    EXPECT_EQ(a.replies, 2);
    EXPECT_EQ(a.lastPos, 4u);
    EXPECT_EQ(a.newReplies, 2);
    EXPECT_EQ(threads.summaryOf(1).replies, 1);
    EXPECT_EQ(threads.summaryOf(1).newReplies, 0);
    EXPECT_EQ(threads.summaryOf(5).replies, 0);
    // Only direct replies are listed: E answers C, not A.
    EXPECT_EQ(threads.repliesTo(0), std::vector<std::size_t>{2});
    // Reading C takes one off its thread's new count; noteAllRead clears the rest.
    threads.noteRead(2);
    EXPECT_EQ(threads.summaryOf(0).newReplies, 1);
    threads.noteAllRead();
    EXPECT_EQ(threads.summaryOf(0).newReplies, 0);
}

TEST(Threads, TheTagFilterListsRepliesUnderTheirNearestListedAncestor) {
    const std::vector<TMyRec> recs = records({{"A", "news,"},
                                              {"B", "sport,~reply:A,"},
                                              {"C", "news,~reply:B,"},
                                              {"D", "news,~reply:A,"},
                                              {"E", "sport,"},
                                              {"F", "news,~reply:E,"}});
    Threads threads;
    threads.build(recs);
    const auto news = [&](std::size_t pos) { return recs[pos].tags.rfind("news", 0) == 0; };
    // B lacks the news tag, so C is shown under A, its nearest listed ancestor, at depth 1; E is
    // left out and F has no listed ancestor, so F becomes a root.
    EXPECT_EQ(shown(recs, threads.rows(news)), "A .C .D F");
}

TEST(Threads, AnIgnoredReplyStaysInPlaceWithItsReplies) {
    // Each post is five lines after the header: author, tags, title, cid and a last field; bob's
    // QmB answers QmA and QmC answers QmB.
    const std::string index = "10,0\nann\n\nFirst\nQmA\n0\nbob\n~reply:QmA,\nRe\nQmB\n0\n"
                              "ann\n~reply:QmB,\nRe: Re\nQmC\n0\nann\n\nSecond\nQmD\n0\n";
    ForumPosts forum;
    forum.load(readIndex(index, "", nullptr));
    Threads threads;
    threads.build(forum.posts());
    const std::vector<Threads::Row> before = threads.rows();
    // Ignoring bob flags post 1, yet the rebuild must leave it under QmA with QmC still under it.
    forum.setIgnoredByAuthor("bob", true);
    threads.build(forum.posts());
    EXPECT_TRUE(forum.posts()[1].ignored);
    EXPECT_EQ(threads.rows(), before);
    EXPECT_EQ(shown(forum.posts(), threads.rows()), "QmA .QmB ..QmC QmD");
}

TEST(Threads, ATailPlacesNewRepliesIntoOldThreadsAsAWholeBuildWould) {
    std::vector<TMyRec> recs = records({{"A", ""}, {"B", re("A")}, {"C", ""}});
    Threads threads;
    threads.build(recs);
    // F names Z, which is listed after F, so F stays a root, just as a whole build would leave it.
    std::vector<TMyRec> tail =
        records({{"D", re("B")}, {"E", re("C")}, {"F", re("Z")}, {"Z", ""}, {"G", re("A")}});
    tail[0].isNew = tail[4].isNew = true;
    for (TMyRec& rec : tail) recs.push_back(std::move(rec));
    threads.append(recs);

    Threads whole;
    whole.build(recs);
    EXPECT_EQ(shown(recs, threads.rows()), "A .B ..D .G C .E F Z");
    EXPECT_EQ(threads.rows(), whole.rows());
    // A's thread now holds B, D and G; G at position 7 is the latest, and D and G are the two new
    // replies.
    EXPECT_EQ(threads.summaryOf(0).replies, 3);
    EXPECT_EQ(threads.summaryOf(0).lastPos, 7u);
    EXPECT_EQ(threads.summaryOf(0).newReplies, 2);
    EXPECT_EQ(shown(recs, threads.threadRows(3)), "A .B ..D .G");
}

// What follows a post and its replies, counting only the first posts of the index: the row
// after them in the listing of those posts alone.
TEST(Threads, ThePostListedAfterAPostsRepliesCountsOnlyEarlierPosts) {
    const std::vector<TMyRec> recs =
        records({{"A", ""}, {"B", re("A")}, {"C", re("B")}, {"D", ""}, {"E", re("A")}, {"F", re("C")}, {"G", re("D")},
                 {"H", re("B")}, {"I", ""}, {"J", re("E")}, {"K", re("Gone")}, {"L", re("A")}, {"M", re("L")}});
    // The full listing runs A .B ..C ...F ..H .E ..J .L ..M D .G I K; K is a root because Gone is
    // not listed.
    Threads threads;
    threads.build(recs);
    EXPECT_EQ(threads.nextAfterReplies(1, recs.size()), 4);           // B (C, F, H): E
    EXPECT_EQ(threads.nextAfterReplies(1, 4), 3);                     // E not yet: D
    EXPECT_EQ(threads.nextAfterReplies(12, recs.size()), 3);          // M, the thread's last row: D
    EXPECT_EQ(threads.nextAfterReplies(10, recs.size()), Threads::kNone);  // K, the last row
    // For every prefix of the index, the expected answer comes from a build of that prefix alone:
    // the first later row whose true depth is not greater than the post's own ends its replies.
    for (std::size_t before = 1; before <= recs.size(); ++before) {
        Threads first;
        first.build(std::vector<TMyRec>(recs.begin(), recs.begin() + std::ptrdiff_t(before)));
        const std::vector<Threads::Row> rows = first.rows();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::size_t pos = rows[row].pos;
            std::size_t after = row + 1;
            while (after < rows.size() && first.depthOf(rows[after].pos) > first.depthOf(pos)) ++after;
            const int want = after < rows.size() ? int(rows[after].pos) : Threads::kNone;
            EXPECT_EQ(threads.nextAfterReplies(pos, before), want) << recs[pos].cid << " before " << before;
        }
    }
}

}  // namespace
}  // namespace corvada
