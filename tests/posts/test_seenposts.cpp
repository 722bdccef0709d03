#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "posts/seenposts.h"
#include "support/tempdir.h"

namespace corvada {
namespace {

// An index of posts whose content ids are "Qm" plus the given numbers, in order.
std::vector<TMyRec> posts(std::initializer_list<int> ids) {
    std::vector<TMyRec> out;
    for (int id : ids) {
        TMyRec rec;
        rec.cid = "Qm" + std::to_string(id);
        out.push_back(rec);
    }
    return out;
}

std::vector<int> newIds(const SeenPosts& seen, const std::vector<TMyRec>& records) {
    std::vector<int> out;
    for (size_t i = 0; i < records.size(); ++i)
        if (seen.isNew(i, records[i].cid)) out.push_back(std::stoi(records[i].cid.substr(2)));
    return out;
}

// The store as it would be read back from its file after each step.
SeenPosts reread(const SeenPosts& seen) { return SeenPosts::fromText(seen.text()); }

TEST(SeenPosts, FirstLoadMarksEverythingReadLaterPostsAreNewUntilOpened) {
    SeenPosts seen;
    auto index = posts({1, 2, 3});
    seen.noteLoad(index);
    EXPECT_TRUE(newIds(seen, index).empty());
    EXPECT_EQ(seen.newCount(index), 0u);

    seen = reread(seen);
    index = posts({1, 2, 3, 4, 5, 6});
    seen.noteLoad(index);
    EXPECT_EQ(newIds(seen, index), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(seen.newCount(index), 3u);

    seen.markOpened("Qm5");
    seen = reread(seen);
    seen.noteLoad(index);
    EXPECT_EQ(newIds(seen, index), (std::vector<int>{4, 6}));

    // Opening the first new one lets the watermark move over both read posts.
    seen.markOpened("Qm4");
    seen.noteLoad(index);
    EXPECT_EQ(seen.text(), "corvada-seen 1\n5 Qm5\n");
    EXPECT_EQ(newIds(seen, index), (std::vector<int>{6}));

    // Posts appended after the last load are new without another noteLoad.
    index = posts({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(newIds(seen, index), (std::vector<int>{6, 7}));

    seen.markAllRead(index);
    EXPECT_EQ(seen.newCount(index), 0u);
    EXPECT_EQ(reread(seen).text(), "corvada-seen 1\n7 Qm7\n");
}

TEST(SeenPosts, OwnPostMarkedBeforeItIsListedIsNeverNew) {
    SeenPosts seen;
    seen.noteLoad(posts({1}));
    seen.markOpened("Qm2");  // published by this member
    const auto index = posts({1, 2, 3});
    seen.noteLoad(index);
    EXPECT_EQ(newIds(seen, index), (std::vector<int>{3}));
}

TEST(SeenPosts, AnIndexThatNoLongerMatchesTheWatermark) {
    struct Case {
        const char* what;
        std::vector<TMyRec> loaded;
        std::vector<int> expectNew;
    } cases[] = {
        // The watermark's post moved one place down (an earlier post was dropped).
        {"shifted", posts({2, 3, 4, 5}), {4, 5}},
        // An older backup of the index: the watermark's post is not in it.
        {"older", posts({1, 2}), {}},
        // Another forum's index altogether.
        {"unrelated", posts({7, 8, 9}), {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SeenPosts seen;
        seen.noteLoad(posts({1, 2, 3}));
        seen = reread(seen);
        seen.noteLoad(c.loaded);
        EXPECT_EQ(newIds(seen, c.loaded), c.expectNew) << c.what;
        // What was new stays new after the repair is stored and read back.
        SeenPosts again = reread(seen);
        again.noteLoad(c.loaded);
        EXPECT_EQ(newIds(again, c.loaded), c.expectNew) << c.what;
    }
}

// An index may list the same content id twice (a post published again): once it is opened,
// neither listing is new, also after the watermark passes the first one and the store is read
// back; and a shifted watermark on such an id lands on its own listing, not a later one.
TEST(SeenPosts, AContentIdListedTwiceStaysReadWhereverTheWatermarkIs) {
    SeenPosts seen;
    seen.noteLoad(posts({1, 2}));
    auto index = posts({1, 2, 3, 4, 3, 5});
    seen.noteLoad(index);
    EXPECT_EQ(newIds(seen, index), (std::vector<int>{3, 4, 3, 5}));
    seen.markOpened("Qm3");
    for (int load = 0; load < 2; ++load) {
        seen.noteLoad(index);
        EXPECT_EQ(newIds(seen, index), (std::vector<int>{4, 5})) << "load " << load;
        seen = reread(seen);
    }
    seen.markOpened("Qm4");
    seen.noteLoad(index);
    EXPECT_EQ(newIds(seen, index), (std::vector<int>{5}));
    EXPECT_EQ(seen.text(), "corvada-seen 1\n5 Qm3\n");

    // The watermark's post (the second listing of Qm3) moves down one place when the first post
    // leaves the index: post 5 after it is still new.
    index = posts({2, 3, 4, 3, 5});
    seen = reread(seen);
    seen.noteLoad(index);
    EXPECT_EQ(newIds(seen, index), (std::vector<int>{5}));

    // With the watermark on the first listing, the later listing does not carry it past post 4.
    SeenPosts early;
    early.noteLoad(posts({1, 2, 3}));
    early = reread(early);
    index = posts({2, 3, 4, 3});
    early.noteLoad(index);
    EXPECT_EQ(newIds(early, index), (std::vector<int>{4}));
}

TEST(SeenPosts, ReadMarksOfPostsNoLongerListedAreForgotten) {
    SeenPosts seen;
    seen.noteLoad(posts({1}));
    seen.markOpened("Qm3");
    seen.markOpened("Qm99");  // never listed
    seen.noteLoad(posts({1, 2, 3}));
    EXPECT_EQ(seen.text(), "corvada-seen 1\n1 Qm1\nQm3\n");
}

TEST(SeenPosts, DamagedTextKnowsNothingSoTheNextLoadMarksAllRead) {
    const char* damaged[] = {
        "",
        "corvada-seen 2\n0 -\n",
        "corvada-seen 1\n",
        "corvada-seen 1\nx Qm1\n",
        "corvada-seen 1\n-1 Qm1\n",
        "corvada-seen 1\n0 Qm1\n",
        "corvada-seen 1\n3\n",
        "corvada-seen 1\n99999999999999999999999 Qm1\n",
        "corvada-seen 1\n1 Qm1\nnot/a cid\n",
        "corvada-seen 1\n1 Qm1\n\n",
    };
    const auto index = posts({1, 2, 3});
    for (const char* text : damaged) {
        SeenPosts seen = SeenPosts::fromText(text);
        EXPECT_EQ(seen.newCount(index), 0u) << text;
        seen.noteLoad(index);
        EXPECT_TRUE(newIds(seen, index).empty()) << text;
        EXPECT_EQ(seen.text(), "corvada-seen 1\n3 Qm3\n") << text;
    }
}

TEST(SeenPosts, SavesPrivatelyAndOnlyWhenChanged) {
    test::TempDir dir;
    SeenPosts seen = SeenPosts::open(dir.path());
    EXPECT_EQ(seen.path(), dir.file("seen.txt"));
    const auto index = posts({1, 2});
    seen.noteLoad(index);
    ASSERT_TRUE(seen.save().ok());
    struct stat st {};
    ASSERT_EQ(stat(dir.file("seen.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(seen.changed());

    SeenPosts reopened = SeenPosts::open(dir.path());
    const auto grown = posts({1, 2, 3});
    reopened.noteLoad(grown);
    EXPECT_FALSE(reopened.changed());
    EXPECT_EQ(newIds(reopened, grown), (std::vector<int>{3}));

    test::spit(dir.file("seen.txt"), "garbage");
    SeenPosts damaged = SeenPosts::open(dir.path());
    damaged.noteLoad(grown);
    EXPECT_EQ(damaged.newCount(grown), 0u);
    ASSERT_TRUE(damaged.save().ok());
    EXPECT_EQ(test::slurp(dir.file("seen.txt")), "corvada-seen 1\n3 Qm3\n");

    SeenPosts nowhere;
    nowhere.markAllRead(grown);
    EXPECT_FALSE(nowhere.save().ok());
}

}  // namespace
}  // namespace corvada
