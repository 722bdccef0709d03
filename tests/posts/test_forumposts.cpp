// The open forum's posts without a window: loads, the tag filter, marks, reloads that keep what
// belongs to a post by its content id, publications and tails.
#include <gtest/gtest.h>

#include <random>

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

// Index lines of posts, each "cid" or "cid>parent" (a reply), tagged "t<cid's last digit>" so a
// filter can pick some; the title is the cid.
std::string postLines(const std::vector<std::string>& posts) {
    std::string text;
    for (const std::string& post : posts) {
        const size_t reply = post.find('>');
        const std::string cid = post.substr(0, reply);
        std::string tags = "t" + cid.substr(cid.size() - 1);
        if (reply != std::string::npos) tags += ",~reply:" + post.substr(reply + 1) + ",";
        text += "ann\n" + tags + "\n" + cid + "\n" + cid + "\n0\n";
    }
    return text;
}

std::vector<TMyRec> tailOf(const std::vector<std::string>& posts) {
    return readIndex("10,0\n" + postLines(posts), "", nullptr).posts;
}

// Every row's title, depth and head row ("C:1^0"), and every post's row.
std::vector<std::string> everyRow(const ForumPosts& f) {
    std::vector<std::string> out;
    for (int row = 0; row < f.rowCount(); ++row)
        out.push_back(f.at(row).title + ":" + std::to_string(f.depthOfRow(row)) + "^" +
                      std::to_string(f.headRowOf(row)));
    for (size_t pos = 0; pos < f.posts().size(); ++pos)
        out.push_back(f.posts()[pos].cid + "@" + std::to_string(f.rowOfPost(pos, f.posts()[pos].cid)));
    return out;
}

// The rows, heads and post rows a whole load of the same posts lists, with the same posts
// collapsed and the same filter; the first new row and the post in view too.
void expectAsAWholeLoad(const ForumPosts& f, const std::vector<std::string>& collapsed = {}) {
    ForumPosts whole;
    for (const std::string& cid : collapsed) whole.setCollapsed(cid, true);
    whole.setThreaded(f.threaded());
    LoadedIndex index;
    index.hasHeader = true;
    index.posts = f.posts();  // new marks kept
    whole.load(std::move(index));
    whole.setSelectedTags(f.selectedTags());
    whole.setFilter(f.filterOn());
    whole.setShownCid(f.shownCid());
    EXPECT_EQ(everyRow(f), everyRow(whole));
    for (int row = 0; row < f.rowCount(); ++row) ASSERT_EQ(f.postOfRow(row), whole.postOfRow(row)) << row;
    EXPECT_EQ(f.firstNewRow(), whole.firstNewRow());
    EXPECT_EQ(f.shownRow(), whole.shownRow());
}

// Tails one after another on A .B ..C D .E F, each placed as a whole load would list it.
TEST(ForumPosts, ThreadedTailsListTheRowsAWholeLoadLists) {
    struct Case {
        const char* what;
        std::vector<std::string> tail;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"a reply to the last row", {"G>F"}, {"A:0", "B:1", "C:2", "D:0", "E:1", "F:0", "G:1"}},
        {"a reply to a thread's last row before another thread",
         {"H>C"},
         {"A:0", "B:1", "C:2", "H:3", "D:0", "E:1", "F:0", "G:1"}},
        {"a reply to a thread's first post goes after its whole thread",
         {"I>A"},
         {"A:0", "B:1", "C:2", "H:3", "I:1", "D:0", "E:1", "F:0", "G:1"}},
        {"a new thread after replies, then replies above it and under it",
         {"J>E", "K", "L>K", "M>D", "N>L"},
         {"A:0", "B:1", "C:2", "H:3", "I:1", "D:0", "E:1", "J:2", "M:1", "F:0", "G:1", "K:0", "L:1", "N:2"}},
        {"replies under replies of the same tail, before a sibling the tail added",
         {"O>B", "P>O", "Q>B", "R>P", "S>I"},
         {"A:0", "B:1", "C:2", "H:3", "O:2", "P:3", "R:4", "Q:2", "I:1", "S:2", "D:0", "E:1", "J:2", "M:1", "F:0",
          "G:1", "K:0", "L:1", "N:2"}},
        {"a parent the index does not list starts a thread",
         {"T>Z", "U>T"},
         {"A:0", "B:1", "C:2", "H:3", "O:2", "P:3", "R:4", "Q:2", "I:1", "S:2", "D:0", "E:1", "J:2", "M:1", "F:0",
          "G:1", "K:0", "L:1", "N:2", "T:0", "U:1"}},
    };
    ForumPosts f;
    f.setThreaded(true);
    f.load(readIndex("10,0\n" + postLines({"A", "B>A", "C>B", "D", "E>D", "F"}), "", nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t from = f.posts().size();
        f.append(f.header(), tailOf(c.tail));
        f.markNew([](size_t, const TMyRec& rec) { return rec.cid == "H" || rec.cid == "M"; }, from);
        f.setShownCid(c.tail.back().substr(0, 1));
        EXPECT_EQ(threadRows(f), c.rows);
        expectAsAWholeLoad(f);
    }
    f.setThreaded(false);
    expectAsAWholeLoad(f);
    f.setThreaded(true);
    expectAsAWholeLoad(f);
}

// Hundreds of replies over many tails (the rows set aside merged into the rows listed, between
// tails and within one), each tail also checked after collapsing, filtering and listing flat.
TEST(ForumPosts, ManyThreadedTailsInARowListTheRowsAWholeLoadLists) {
    std::mt19937 dice(38);
    std::vector<std::string> cids;
    const auto post = [&](int i) {
        const std::string cid = "Qm" + std::to_string(i);
        std::string line = cid;
        // Three in four a reply: to the latest post, to one of the last few or to any.
        if (!cids.empty() && dice() % 4 != 0) {
            const size_t pick = dice() % 3;
            const size_t back = pick == 0   ? size_t{0}
                                : pick == 1 ? dice() % std::min<size_t>(cids.size(), 5)
                                            : dice() % cids.size();
            line += ">" + cids[cids.size() - 1 - back];
        }
        cids.push_back(cid);
        return line;
    };
    std::vector<std::string> first;
    for (int i = 0; i < 40; ++i) first.push_back(post(i));
    ForumPosts f;
    f.setThreaded(true);
    f.load(readIndex("10,0\n" + postLines(first), "", nullptr));
    // Tails of 1 to 400 posts: two in a row set aside more replies than are kept before a
    // merge, and so does the largest alone.
    const std::vector<int> sizes = {1, 60, 2, 45, 7, 1, 1, 30, 200, 200, 3, 5, 400, 5, 1, 50};
    int next = 40;
    for (size_t t = 0; t < sizes.size(); ++t) {
        SCOPED_TRACE("tail " + std::to_string(t));
        std::vector<std::string> tail;
        for (int i = 0; i < sizes[t]; ++i) tail.push_back(post(next++));
        const size_t from = f.posts().size();
        f.append(f.header(), tailOf(tail));
        f.markNew([](size_t pos, const TMyRec&) { return pos % 11 == 3; }, from);
        f.setShownCid(cids[dice() % cids.size()]);
        expectAsAWholeLoad(f);
        if (t % 4 == 1) {
            // Collapsed: the next tail lists every row again, and so does opening it.
            const std::vector<std::string> collapsed = {cids[dice() % cids.size()], cids[dice() % cids.size()]};
            for (const std::string& cid : collapsed) f.setCollapsed(cid, true);
            expectAsAWholeLoad(f, collapsed);
            f.append(f.header(), tailOf({post(next++), post(next++)}));
            expectAsAWholeLoad(f, collapsed);
            for (const std::string& cid : collapsed) f.setCollapsed(cid, false);
            expectAsAWholeLoad(f);
        } else if (t % 4 == 2) {
            f.setSelectedTags({"t3", "t7"});
            f.setFilter(true);
            expectAsAWholeLoad(f);
            f.append(f.header(), tailOf({post(next++), post(next++)}));
            expectAsAWholeLoad(f);
            f.setFilter(false);
            expectAsAWholeLoad(f);
        } else if (t % 4 == 3) {
            f.setThreaded(false);
            expectAsAWholeLoad(f);
            f.append(f.header(), tailOf({post(next++)}));
            f.setThreaded(true);
            expectAsAWholeLoad(f);
        }
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace corvada
