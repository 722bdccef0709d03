// The open forum's posts without a window: loads, the tag filter, marks, reloads that keep what
// belongs to a post by its content id, publications and tails.
#include <gtest/gtest.h>

#include "posts/forumposts.h"

namespace corvada {
namespace {

struct Post {
    const char* author;
    const char* tags;
    const char* title;
    const char* cid;
};

// Posts A..E: two authors, tags spelled with varied case and blanks.
const std::vector<Post> kForum = {
    {"ann", "news", "A", "QmA"},  {"bob", "sport, News", "B", "QmB"}, {"ann", "food", "C", "QmC"},
    {"cid", " sport ", "D", "QmD"}, {"bob", "", "E", "QmE"}};

std::string indexOf(const std::vector<Post>& posts, const std::string& balance = "10") {
    std::string text = balance + ",0\n";
    for (const Post& p : posts)
        text += std::string(p.author) + "\n" + p.tags + "\n" + p.title + "\n" + p.cid + "\n0\n";
    return text;
}

LoadedIndex loaded(const std::vector<Post>& posts, const std::string& balance = "10") {
    return readIndex(indexOf(posts, balance), "", nullptr);
}

std::vector<std::string> listed(const ForumPosts& f) { return f.titles(); }

TEST(ForumPosts, LoadListsEveryPostAndGathersTheTags) {
    ForumPosts f;
    EXPECT_FALSE(f.hasIndex());
    f.load(loaded(kForum, "250"));
    EXPECT_TRUE(f.hasIndex());
    EXPECT_EQ(f.header().balance, "250");
    EXPECT_EQ(listed(f), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(f.tags(), (std::vector<std::string>{"food", "news", "sport"}));
    EXPECT_EQ(f.rowOf("QmC"), 2);
    EXPECT_EQ(f.rowOf("QmZ"), -1);

    f.load(readIndex("", "", nullptr));
    EXPECT_FALSE(f.hasIndex());
    EXPECT_EQ(f.rowCount(), 0);
}

TEST(ForumPosts, TheFilterListsPostsCarryingATagSelectedWhenItWasTurnedOn) {
    struct Case {
        std::vector<std::string> selected;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {{"news"}, {"A", "B"}},          // letter case ignored
        {{"sport"}, {"B", "D"}},         // blanks around an item ignored
        {{"food", "news"}, {"A", "B", "C"}},
        {{}, {}},
        {{"fresh"}, {}},                 // a tag no post carries
    };
    for (const Case& c : cases) {
        ForumPosts f;
        f.load(loaded(kForum));
        f.setSelectedTags(c.selected);
        f.setFilter(true);
        EXPECT_EQ(listed(f), c.rows) << testing::PrintToString(c.selected);
        // Choosing other tags later changes nothing until the filter is set again.
        f.setSelectedTags({"food"});
        EXPECT_EQ(listed(f), c.rows);
        f.setFilter(false);
        EXPECT_EQ(f.rowCount(), 5);
    }
}

TEST(ForumPosts, RowsCarryingATagCompareItemsAsSpelled) {
    ForumPosts f;
    f.load(loaded(kForum));
    EXPECT_EQ(f.rowsCarryingAnyTag({"news"}), (std::vector<int>{0}));
    EXPECT_EQ(f.rowsCarryingAnyTag({" News"}), (std::vector<int>{1}));
    EXPECT_EQ(f.rowsCarryingAnyTag({"sport", "food"}), (std::vector<int>{1, 2, 3}));  // lines trimmed
    f.setSelectedTags({"news"});
    f.setFilter(true);
    EXPECT_EQ(f.rowsCarryingAnyTag({" News"}), (std::vector<int>{1}));  // rows of the listed posts
}

TEST(ForumPosts, MarksBelongToPostsAndSurviveReloadsAndTheFilter) {
    ForumPosts f;
    f.load(loaded(kForum));
    f.setIgnored(3, true);                                          // D
    EXPECT_EQ(f.setIgnoredByAuthor("bob", true), (std::vector<int>{1, 4}));
    EXPECT_EQ(f.setIgnoredByAuthor("bob", true), std::vector<int>{});  // nothing changed
    EXPECT_EQ(f.ignoredCids(), (std::set<std::string>{"QmB", "QmD", "QmE"}));

    // With the filter on, an author's mark reaches the posts not listed too; rows are listed rows.
    f.setSelectedTags({"sport"});
    f.setFilter(true);
    EXPECT_EQ(f.setIgnoredByAuthor("ann", true), std::vector<int>{});
    EXPECT_EQ(f.setIgnoredByAuthor("bob", false), (std::vector<int>{0}));
    f.setFilter(false);
    EXPECT_EQ(f.ignoredCids(), (std::set<std::string>{"QmA", "QmC", "QmD"}));

    // A reload (refresh, publication) in another order with a post gone and one more keeps them.
    f.load(loaded({kForum[3], kForum[0], {"eve", "x", "F", "QmF"}, kForum[1]}));
    EXPECT_EQ(f.ignoredCids(), (std::set<std::string>{"QmA", "QmD"}));
    EXPECT_FALSE(f.at(2).ignored);
    f.clear();  // the forum opened afresh
    f.load(loaded(kForum));
    EXPECT_TRUE(f.ignoredCids().empty());
}

// A reload reads the new index only once the old posts are let go, and keeps the marks.
TEST(ForumPosts, AReloadReadsAfterLettingThePostsGo) {
    ForumPosts f;
    f.load(loaded(kForum));
    f.setIgnored(3, true);  // D
    f.reload([&] {
        EXPECT_TRUE(f.posts().empty());
        EXPECT_EQ(f.posts().capacity(), 0u);
        return loaded({kForum[3], kForum[0]});
    });
    EXPECT_EQ(listed(f), (std::vector<std::string>{"D", "A"}));
    EXPECT_EQ(f.ignoredCids(), std::set<std::string>{"QmD"});
}

TEST(ForumPosts, SelectedTagsAndThePostInViewFollowReloads) {
    ForumPosts f;
    f.load(loaded(kForum));
    f.setSelectedTags({"food", "news", "made-up"});
    f.setShownCid("QmC");
    f.load(loaded({kForum[2], kForum[0]}));
    EXPECT_EQ(f.selectedTags(), (std::vector<std::string>{"food", "news"}));  // made-up is no tag
    EXPECT_EQ(f.shownRow(), 0);

    f.load(loaded({kForum[0]}));  // C and its tag are gone: nothing is in view
    EXPECT_EQ(f.shownCid(), "");
    EXPECT_EQ(f.selectedTags(), (std::vector<std::string>{"news"}));

    // The filter lets go of a post in view that it hides.
    f.load(loaded(kForum));
    f.setShownCid("QmE");
    f.setSelectedTags({"sport"});
    f.setFilter(true);
    EXPECT_EQ(f.shownRow(), -1);
    EXPECT_EQ(f.shownCid(), "");
}

TEST(ForumPosts, PositionsMapBackToRowsByContentId) {
    ForumPosts f;
    f.load(loaded(kForum));
    EXPECT_EQ(f.rowOfPost(2, "QmC"), 2);
    f.load(loaded({{"new", "t", "N", "QmN"}, kForum[0], kForum[1], kForum[2]}));
    EXPECT_EQ(f.rowOfPost(2, "QmC"), 3);  // moved: found by its id
    EXPECT_EQ(f.rowOfPost(4, "QmE"), -1);
    f.setSelectedTags({"food"});
    f.setFilter(true);
    EXPECT_EQ(f.postOfRow(0), 3u);
    EXPECT_EQ(f.rowOfPost(3, "QmC"), 0);
    EXPECT_EQ(f.rowOfPost(1, "QmA"), -1);  // filtered out
}

TEST(ForumPosts, ATailAppendsPostsTagsAndFilteredRows) {
    ForumPosts f;
    f.load(loaded({kForum[0], kForum[1]}));
    f.setIgnored(0, true);
    f.setSelectedTags({"sport"});
    f.setFilter(true);
    ASSERT_EQ(listed(f), std::vector<std::string>{"B"});
    IndexHeader header;
    header.balance = "7";
    LoadedIndex tail = loaded({kForum[2], kForum[3]});
    f.append(header, std::move(tail.posts));
    EXPECT_EQ(f.header().balance, "7");
    EXPECT_EQ(listed(f), (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(f.tags(), (std::vector<std::string>{"food", "news", "sport"}));
    f.setFilter(false);
    EXPECT_EQ(listed(f), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(f.at(0).ignored);
}

TEST(ForumPosts, AddedTagsSortIntoPlaceOnce) {
    ForumPosts f;
    f.load(loaded(kForum));
    EXPECT_TRUE(f.addTag("Garden"));
    EXPECT_FALSE(f.addTag("NEWS"));
    EXPECT_EQ(f.tags(), (std::vector<std::string>{"food", "Garden", "news", "sport"}));
}

TEST(ForumPosts, NewMarksCountAndClear) {
    ForumPosts f;
    f.load(loaded(kForum));
    f.markNew([](size_t, const TMyRec& rec) { return rec.cid == "QmB" || rec.cid == "QmD"; });
    EXPECT_EQ(f.newCount(), 2);
    EXPECT_EQ(f.firstNewRow(), 1);
    EXPECT_TRUE(f.markRead(1));
    EXPECT_FALSE(f.markRead(1));
    EXPECT_FALSE(f.markRead(0));
    EXPECT_EQ(f.newCount(), 1);
    EXPECT_EQ(f.firstNewRow(), 3);
    f.markAllRead();
    EXPECT_EQ(f.newCount(), 0);
    EXPECT_EQ(f.firstNewRow(), -1);
}

// Threaded rows: each row's title and depth ("C:1").
std::vector<std::string> threadRows(const ForumPosts& f) {
    std::vector<std::string> out;
    for (int row = 0; row < f.rowCount(); ++row) out.push_back(f.at(row).title + ":" + std::to_string(f.depthOfRow(row)));
    return out;
}

// A answered by C (answered by E) and D; B alone. Collapsing, the filter and a tail each change
// the rows; a collapsed post the filter leaves out hides nothing it cannot show again.
TEST(ForumPosts, ThreadedRowsFollowCollapsingTheFilterAndTails) {
    const std::vector<Post> forum = {{"ann", "news", "A", "QmA"},
                                     {"bob", "sport", "B", "QmB"},
                                     {"ann", "food,~reply:QmA", "C", "QmC"},
                                     {"cid", "news,~reply:QmA", "D", "QmD"},
                                     {"bob", "news,~reply:QmC", "E", "QmE"}};
    ForumPosts f;
    f.load(loaded(forum));
    f.setThreaded(true);
    EXPECT_EQ(threadRows(f), (std::vector<std::string>{"A:0", "C:1", "E:2", "D:1", "B:0"}));
    EXPECT_EQ(f.headRowOf(2), 0);
    EXPECT_EQ(f.rowOf("QmB"), 4);
    EXPECT_EQ(f.rowOfPost(1, "QmB"), 4);

    f.setCollapsed("QmC", true);
    EXPECT_EQ(threadRows(f), (std::vector<std::string>{"A:0", "C:1", "D:1", "B:0"}));
    f.setCollapsed("QmA", true);
    EXPECT_EQ(threadRows(f), (std::vector<std::string>{"A:0", "B:0"}));
    EXPECT_EQ(f.rowOf("QmE"), -1);

    // With "news" only A, D and E are listed: C, closed and filtered out, no longer hides E,
    // which stands under A, its nearest listed ancestor, once A is open.
    f.setSelectedTags({"news"});
    f.setFilter(true);
    EXPECT_EQ(threadRows(f), (std::vector<std::string>{"A:0"}));
    EXPECT_TRUE(f.expandAbove("QmE"));
    EXPECT_EQ(threadRows(f), (std::vector<std::string>{"A:0", "E:1", "D:1"}));
    f.setFilter(false);
    f.setCollapsed("QmC", false);

    // A tail's reply to an old post goes into its thread; its new mark counts for the thread.
    f.append(f.header(), readIndex("10,0\nann\nsport,~reply:QmB\nF\nQmF\n0\n", "", nullptr).posts);
    f.markNew([](size_t pos, const TMyRec&) { return pos == 5; }, 5);
    EXPECT_EQ(threadRows(f), (std::vector<std::string>{"A:0", "C:1", "E:2", "D:1", "B:0", "F:1"}));
    EXPECT_EQ(f.newRepliesInThread(1), 1);
    EXPECT_EQ(f.newRepliesInThread(0), 0);
    EXPECT_TRUE(f.markRead(f.rowOf("QmF")));
    EXPECT_EQ(f.newRepliesInThread(1), 0);

    // Replies deep inside earlier threads and a new thread: the rows are those a whole load lists.
    f.append(f.header(), readIndex("10,0\nann\nx,~reply:QmC\nG\nQmG\n0\nbob\nx\nH\nQmH\n0\n"
                                   "cid\nx,~reply:QmA\nI\nQmI\n0\nann\nx,~reply:QmE\nJ\nQmJ\n0\n",
                                   "", nullptr).posts);
    const std::vector<std::string> tail = threadRows(f);
    EXPECT_EQ(tail, (std::vector<std::string>{"A:0", "C:1", "E:2", "J:3", "G:2", "D:1", "I:1", "B:0", "F:1", "H:0"}));
    for (int row = 0; row < f.rowCount(); ++row) {
        EXPECT_EQ(f.rowOfPost(f.postOfRow(row), f.at(row).cid), row);
        EXPECT_EQ(f.at(f.headRowOf(row)).title, f.depthOfRow(row) == 0 ? f.at(row).title : (row < 7 ? "A" : "B"));
    }
    f.setThreaded(false);
    f.setThreaded(true);
    EXPECT_EQ(threadRows(f), tail);

    // Flat again: index order, every depth 0.
    f.setThreaded(false);
    EXPECT_EQ(threadRows(f), (std::vector<std::string>{"A:0", "B:0", "C:0", "D:0", "E:0", "F:0", "G:0", "H:0", "I:0", "J:0"}));
}

}  // namespace
}  // namespace corvada
