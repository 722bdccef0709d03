// Replies to the member's own posts: which count, and the record of one's publications.
#include <gtest/gtest.h>

#include <filesystem>

#include "posts/ownreplies.h"
#include "posts/publishedpost.h"
#include "posts/seenposts.h"
#include "storage/forumsecrets.h"
#include "support/tempdir.h"


namespace corvada {
namespace {

struct Post {
    std::string cid, parent;
    bool isNew = true;
};

std::vector<TMyRec> records(const std::vector<Post>& posts) {
    std::vector<TMyRec> recs;
    for (const Post& p : posts) {
        TMyRec& rec = recs.emplace_back();
        rec.cid = p.cid;
        rec.title = " Title " + p.cid + " ";
        rec.tags = p.parent.empty() ? "news," : "news,~reply:" + p.parent + ",";
        rec.isNew = p.isNew;
    }
    return recs;
}

TEST(OwnReplies, OnlyNewDirectRepliesByOthersCount) {
    // Mine: A and C (and my own reply M). X is someone else's.
    const std::vector<TMyRec> recs = records({{"A", "", false},
                                              {"X", "", false},
                                              {"B", "A"},           // counts, and is A's first
                                              {"C", "", false},
                                              {"R", "A", false},    // read already
                                              {"M", "A"},           // my own reply
                                              {"D", "B"},           // answers a reply, not my post
                                              {"E", "X"},           // someone else's post
                                              {"F", "C"},           // counts
                                              {"G", "A"}});         // counts
    Threads threads;
    threads.build(recs);
    const std::set<std::string> own{"A", "C", "M"};
    const std::vector<OwnPostReplies> found = newRepliesToOwnPosts(recs, threads, own);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].postCid, "A");
    EXPECT_EQ(found[0].postTitle, "Title A");
    EXPECT_EQ(found[0].replies, 2);
    EXPECT_EQ(found[0].firstReplyCid, "B");
    EXPECT_EQ(found[1].postCid, "C");
    EXPECT_EQ(found[1].replies, 1);
    // Only what came from a position on (a refresh's arrivals).
    const std::vector<OwnPostReplies> arrived = newRepliesToOwnPosts(recs, threads, own, 9);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].replies, 1);
    EXPECT_EQ(arrived[0].firstReplyCid, "G");
    EXPECT_TRUE(newRepliesToOwnPosts(recs, threads, {}).empty());
}

TEST(OwnReplies, PublicationsAreRecordedOnceAndReadBackFromTheStoredIndex) {
    test::TempDir dir;
    const std::string forumFolder = dir.file("data/forums/f1/");
    std::filesystem::create_directories(forumFolder);
    const ForumFolder folder(forumFolder);
    EXPECT_TRUE(ownPostCids(folder).empty());
    EXPECT_TRUE(storedRepliesToOwnPosts(dir.path(), "f1").empty());  // nothing published: nothing read
    ASSERT_TRUE(recordOwnPost(folder, "QmMine").ok());
    ASSERT_TRUE(recordOwnPost(folder, "QmMine").ok());
    ASSERT_TRUE(recordOwnPost(folder, "QmOther").ok());
    EXPECT_EQ(test::slurp(folder.ownPosts()), "QmMine\nQmOther\n");
    EXPECT_EQ(ownPostCids(folder), (std::set<std::string>{"QmMine", "QmOther"}));

    writeSealedText("pass", folder.passphraseFile());
    const auto post = [](const std::string& tags, const std::string& title, const std::string& cid) {
        return "bob\n" + tags + "\n" + title + "\n" + cid + "\n0\n";
    };
    const std::string first = "10,0\n" + post("news,", "Mine", "QmMine");
    test::spit(folder.indexFile(), first);
    SeenPosts seen = SeenPosts::open(forumFolder);  // the first load: everything listed is read
    seen.noteLoad(records({{"QmMine", "", false}}));
    ASSERT_TRUE(seen.save().ok());
    test::spit(folder.indexFile(), first + post("~reply:QmMine,", "Re", "QmR1") + post("~reply:QmMine,", "Re", "QmR2"));
    const std::vector<OwnPostReplies> found = storedRepliesToOwnPosts(dir.path(), "f1");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].postTitle, "Mine");
    EXPECT_EQ(found[0].replies, 2);
    EXPECT_EQ(found[0].firstReplyCid, "QmR1");
    EXPECT_EQ(storedRepliesToOwnPosts(dir.path(), "f1", 2)[0].replies, 1);
}

}  // namespace
}  // namespace corvada
