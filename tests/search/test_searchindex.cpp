// The index itself: what a member's query finds in a fixture of posts, drafts and notes, best
// first, with its snippet; the file's mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "search/indexsync.h"
#include "search/searchindex.h"
#include "search/searchservice.h"
#include "searchfixture.h"

namespace corvada::test {
namespace {

std::string marked(std::string snippet) {
    for (char& c : snippet) {
        if (c == kMatchStart) c = '[';
        if (c == kMatchEnd) c = ']';
    }
    return snippet;
}

class IndexFixture : public ::testing::Test {
protected:
    void SetUp() override {
        writeFixture(dir.path());
        auto opened = openOrRenewIndex(dir.path(), true);
        ASSERT_TRUE(opened.ok()) << opened.error();
        index = std::move(opened.value());
        ASSERT_TRUE(syncIndex(*index, dir.path()).ok());
    }
    std::vector<IndexHit> find(const std::string& text, const std::string& folder = "") {
        auto found = index->search(parseIndexQuery(QString::fromStdString(text)), folder, 0, 50);
        EXPECT_TRUE(found.ok()) << found.error();
        return found.ok() ? found.value() : std::vector<IndexHit>{};
    }
    TempDir dir;
    std::unique_ptr<SearchIndex> index;
};

TEST_F(IndexFixture, QueriesFindTheExpectedDocumentsWithSnippets) {
    struct Case {
        const char* query;
        std::string folder;
        std::vector<std::string> names;  // best first
        const char* firstSnippet;        // matched words in brackets; "" when not checked
    };
    const std::vector<Case> cases = {
        {"apples", "", {"list.rtf"}, "Shopping list: pears, [apples]."},
        // Accents ignored both ways; the posts scope leaves out the draft that says "cafe".
        {"cafe", kPosts, {"QmCafe.rtf"}, "We met at the [café] near the river. The [café] was warm."},
        {"café", "", {"QmCafe.rtf", "plan.rtf"}, ""},
        {"viet", kPosts, {"QmPho.rtf"}, "Phở ở [Việt] Nam is a soup; we ate it by the river bank."},
        {"Việt", kPosts, {"QmPho.rtf"}, ""},
        {"pho", kPosts, {"QmPho.rtf"}, ""},
        // A word split by bold formatting in the RTF.
        {"partner", kPosts, {"QmPartner.rtf"}, "Our new [Partner] joined; riverside walks for everyone."},
        {"\"river bank\"", "", {"QmPho.rtf"}, "Phở ở Việt Nam is a soup; we ate it by the [river bank]."},
        {"\"bank river\"", "", {}, ""},
        {"river", kPosts, {"QmCafe.rtf", "QmPho.rtf"}, ""},
        {"river*", kPosts, {"QmCafe.rtf", "QmPartner.rtf", "QmPho.rtf"}, ""},
        {"riv", kPosts, {}, ""},
        {"river warm", "", {"QmCafe.rtf"}, ""},
        {"京タワ", "", {"QmTokyo.rtf"}, "東[京タワ]ー"},
        {"東京", kPosts, {"QmTokyo.rtf"}, "[東京]タワー"},
        {"tall 東京", "", {"QmTokyo.rtf"}, "Tower: 東京タワー is [tall]."},
        {"大阪", "", {}, ""},
        {"zebra", "", {}, ""},
        {"\"", "", {}, ""},
        {"-", "", {}, ""},
        {"OR NOT ( * :", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::vector<IndexHit> hits = find(c.query, c.folder);
        std::vector<std::string> names;
        for (const IndexHit& hit : hits) names.push_back(hit.name);
        if (c.names.size() > 1 && std::string(c.query).find('*') != std::string::npos)
            std::sort(names.begin(), names.end());  // equal ranks: order not fixed
        EXPECT_EQ(names, c.names);
        if (*c.firstSnippet && !hits.empty()) {
            EXPECT_EQ(marked(hits.front().snippet), c.firstSnippet);
        }
    }
}

// The post that says "river" twice in a short text ranks above one that says it once.
TEST_F(IndexFixture, ResultsAreRankedAndOnlyTheFirstCarrySnippets) {
    writeDocument(dir.file(kPosts + "QmRivers.rtf"), rtf("river river river, the river."));
    ASSERT_TRUE(syncIndex(*index, dir.path()).ok());
    auto found = index->search(parseIndexQuery("river"), kPosts, 0, 1);
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.value().size(), 3u);
    EXPECT_EQ(found.value()[0].name, "QmRivers.rtf");
    EXPECT_FALSE(found.value()[0].snippet.empty());
    EXPECT_TRUE(found.value()[1].snippet.empty());
    auto limited = index->search(parseIndexQuery("river"), kPosts, 2, 50);
    ASSERT_TRUE(limited.ok());
    EXPECT_EQ(limited.value().size(), 2u);
}

// With two words, the rarer one weighs more: the post saying the rare word thrice ranks above the
// one saying the common word thrice, though its name sorts after it.
TEST(IndexRanking, TheRarerWordOfTwoWeighsMore) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("data"));
    auto opened = openOrRenewIndex(dir.path(), false);
    ASSERT_TRUE(opened.ok()) << opened.error();
    SearchIndex& index = *opened.value();
    ASSERT_TRUE(index.begin().ok());
    ASSERT_TRUE(index.put({kPosts, "QmA.rtf", 1, 1}, QStringLiteral("meadow meadow meadow otter.")).ok());
    ASSERT_TRUE(index.put({kPosts, "QmB.rtf", 1, 1}, QStringLiteral("meadow otter otter otter.")).ok());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(index.put({kPosts, "QmMeadow" + std::to_string(i) + ".rtf", 1, 1}, QStringLiteral("a meadow.")).ok());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(index.put({kPosts, "QmOther" + std::to_string(i) + ".rtf", 1, 1}, QStringLiteral("a lake.")).ok());
    ASSERT_TRUE(index.commit().ok());
    auto found = index.search(parseIndexQuery("meadow otter"), kPosts, 0, 0);
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_EQ(found.value().size(), 2u);
    EXPECT_EQ(found.value()[0].name, "QmB.rtf");
    // One word alone: the post saying it most often first, as ever.
    auto meadow = index.search(parseIndexQuery("meadow"), kPosts, 0, 0);
    ASSERT_TRUE(meadow.ok());
    ASSERT_EQ(meadow.value().size(), 5u);
    EXPECT_EQ(meadow.value()[0].name, "QmA.rtf");
}

// Past the ranked matches, the rest follow newest first: every match is listed once, and a strong
// match among the newest comes first however many weaker ones there are.
TEST(IndexRanking, OnlyTheNewestMatchesAreScored) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("data"));
    auto opened = openOrRenewIndex(dir.path(), false);
    ASSERT_TRUE(opened.ok()) << opened.error();
    SearchIndex& index = *opened.value();
    const size_t total = SearchIndex::kRankedMatches + 20;
    auto name = [](size_t i) { return "Qm" + std::to_string(100000 + i) + ".rtf"; };
    ASSERT_TRUE(index.begin().ok());
    for (size_t i = 0; i < total; ++i) {
        // The oldest and the newest say "heron" thrice in a few words; the others once in many.
        const bool strong = i == 0 || i == total - 1;
        const QString text = strong ? QStringLiteral("heron heron heron.")
                                    : QStringLiteral("A long walk by the lake, and then a heron stood by the reeds.");
        ASSERT_TRUE(index.put({kPosts, name(i), 1, 1}, text).ok());
    }
    ASSERT_TRUE(index.commit().ok());
    auto all = index.search(parseIndexQuery("heron"), kPosts, 0, 50);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value().size(), total);
    std::vector<std::string> names;
    for (const IndexHit& hit : all.value()) names.push_back(hit.name);
    EXPECT_EQ(names.front(), name(total - 1));
    // Beyond the scored ones, newest first, the old strong match last.
    const size_t firstUnscored = SearchIndex::kRankedMatches;
    for (size_t i = firstUnscored; i < total; ++i) EXPECT_EQ(names[i], name(total - 1 - i)) << i;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_FALSE(all.value()[49].snippet.empty());
    EXPECT_TRUE(all.value()[50].snippet.empty());

    auto first = index.search(parseIndexQuery("heron"), kPosts, 10, 10);
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(first.value().size(), 10u);
    EXPECT_EQ(first.value()[0].name, name(total - 1));
}

TEST_F(IndexFixture, OnlyChangedFilesAreReadAgainAndGoneOnesDropped) {
    writeDocument(dir.file(kDrafts + "plan.rtf"), rtf("Plan: now a tea party."));
    std::filesystem::remove(dir.file("data/edits/list.rtf"));
    auto synced = syncIndex(*index, dir.path());
    ASSERT_TRUE(synced.ok());
    EXPECT_EQ(synced.value().read, 1u);
    EXPECT_EQ(synced.value().removed, 1u);
    EXPECT_EQ(synced.value().unchanged, 4u);
    EXPECT_TRUE(find("crawl").empty());
    EXPECT_EQ(find("tea").size(), 1u);
    EXPECT_TRUE(find("apples").empty());
}

// A posts folder whose own time and entry count stand still since a look over it whole is not
// looked into: a post changed in place behind the folder's back shows it. Drafts folders are
// always looked into, and a folder changed moments before a look gets no such trust.
TEST_F(IndexFixture, AnUnchangedPostsFolderIsNotLookedIntoAgain) {
    const std::string posts = dir.file(kPosts);
    auto setFolderTime = [&](const timespec& t) {
        const timespec times[2] = {t, t};
        ASSERT_EQ(utimensat(AT_FDCWD, posts.c_str(), times, 0), 0);
    };
    auto folderTime = [&] {
        struct stat st {};
        EXPECT_EQ(stat(posts.c_str(), &st), 0);
        return st.st_mtim;
    };
    // Changes a post in place (as no writer of posts does) with the folder's time put back.
    auto changeBehindTheFolder = [&](const std::string& name, const char* text) {
        const timespec before = folderTime();
        spit(posts + name, rtf(text));
        setFolderTime(before);
    };
    auto sync = [&] {
        auto synced = syncIndex(*index, dir.path());
        EXPECT_TRUE(synced.ok());
        return synced.ok() ? synced.value() : SyncCounts{};
    };

    // Changed moments ago: no trust yet, so a change behind the folder's back is still seen.
    changeBehindTheFolder("QmCafe.rtf", "Fresh ink.");
    EXPECT_EQ(sync().read, 1u);
    EXPECT_EQ(find("ink", kPosts).size(), 1u);

    setFolderTime({time(nullptr) - 60, 0});
    EXPECT_EQ(sync().read, 0u);  // looked over whole, and now trusted
    changeBehindTheFolder("QmCafe.rtf", "Stale ink!");
    writeDocument(dir.file(kDrafts + "plan.rtf"), rtf("Plan: otters."));
    const SyncCounts skipped = sync();
    EXPECT_EQ(skipped.read, 1u);  // the draft only
    EXPECT_EQ(skipped.unchanged, 5u);
    EXPECT_EQ(find("stale", kPosts).size(), 0u);
    EXPECT_EQ(find("otters", kDrafts).size(), 1u);

    // A post added (the folder's time moves) or one more entry with the time put back.
    const timespec before = folderTime();
    writeDocument(posts + "QmNew.rtf", rtf("Stale news."));
    setFolderTime(before);
    EXPECT_EQ(sync().read, 2u);
    EXPECT_EQ(find("stale", kPosts).size(), 2u);
}

TEST_F(IndexFixture, ALeftForumsDocumentsGo) {
    std::filesystem::remove_all(dir.file("data/forums/F1"));
    ASSERT_TRUE(syncIndex(*index, dir.path()).ok());
    EXPECT_TRUE(find("river").empty());
    EXPECT_EQ(find("apples").size(), 1u);
}

TEST_F(IndexFixture, TheIndexFileIsPrivate) {
    struct stat st {};
    ASSERT_EQ(stat(searchIndexPath(dir.path()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Posts whose words mix scripts, punctuation and folded letters, searched with the operators.
TEST_F(IndexFixture, MixedScriptsPunctuationFoldingAndOperators) {
    writeDocument(dir.file(kPosts + "QmChapter.rtf"),
                  rtf("\\u31532?3\\u31456? 12\\u26376?13\\u26085? Qt6\\u12391? \\u28450?\\u23383? \\u12363?\\u12394?"));
    writeDocument(dir.file(kPosts + "QmOther.rtf"), rtf("\\u31532?4\\u31456? 12\\u26376?14\\u26085? \\u12371?\\u12371?\\u12391?"));
    writeDocument(dir.file(kPosts + "QmCities.rtf"),
                  rtf("\\u26481?\\u20140? - \\u22823?\\u-27094?, \\u26085?\\u26412? & \\u-26669?\\u22269?"));
    writeDocument(dir.file(kPosts + "QmSwear.rtf"), rtf("What the f*ck: C*-algebra notes."));
    writeDocument(dir.file(kPosts + "QmStreet.rtf"), rtf("Hauptstra\\'dfe 5"));
    ASSERT_TRUE(syncIndex(*index, dir.path()).ok());
    struct Case {
        std::string query;
        std::vector<std::string> names;  // sorted
    };
    const std::vector<Case> cases = {
        // CJK glued to digits or Latin letters, and a phrase of two CJK words.
        {"第3章", {"QmChapter.rtf"}},
        {"12月13日", {"QmChapter.rtf"}},
        {"\"漢字 かな\"", {"QmChapter.rtf"}},
        {"Qt6で", {"QmChapter.rtf"}},
        {"で", {"QmChapter.rtf", "QmOther.rtf"}},
        // Punctuation between words is no term.
        {"東京 - 大阪", {"QmCities.rtf"}},
        {"日本 & 韓国", {"QmCities.rtf"}},
        // A * inside a word is what the text holds.
        {"f*ck", {"QmSwear.rtf"}},
        {"C*-algebra", {"QmSwear.rtf"}},
        {"fck", {}},
        // ß is ss, whichever side types it.
        {"hauptstrasse", {"QmStreet.rtf"}},
        {"HAUPTSTRASSE", {"QmStreet.rtf"}},
        {"Hauptstraße", {"QmStreet.rtf"}},
        {"hauptstra*", {"QmStreet.rtf"}},
        // Operators.
        {"pho OR partner", {"QmPartner.rtf", "QmPho.rtf"}},
        {"river -cafe", {"QmPho.rtf"}},
        {"river NOT café", {"QmPho.rtf"}},
        {"river -\"river bank\"", {"QmCafe.rtf"}},
        {"東京 OR 大阪", {"QmCities.rtf", "QmTokyo.rtf"}},
        {"tall OR 大阪", {"QmCities.rtf", "QmTokyo.rtf"}},
        {"東京 -tall", {"QmCities.rtf"}},
        {"東京 NOT タワー", {"QmCities.rtf"}},
        {"river OR", {"QmCafe.rtf", "QmPho.rtf"}},
        {"-river", {}},
        {"pho or partner", {}},
        // Control characters pasted with the text.
        {std::string("\0river\x7f", 7), {"QmCafe.rtf", "QmPho.rtf"}},
        {"river\tbank", {"QmPho.rtf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> names;
        for (const IndexHit& hit : find(c.query, kPosts)) names.push_back(hit.name);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
    }
}

TEST(IndexQuery, MembersTextBecomesTermsAndOperators) {
    struct Case {
        const char* text;
        std::string match;  // the words index's part
        std::vector<std::vector<QueryTerm>> groups;
    };
    const QueryTerm river{"\"river\"", {}};
    const std::vector<Case> cases = {
        {"river bank", "\"river\" AND \"bank\"", {{river}, {{"\"bank\"", {}}}}},
        {"\"river bank\" cafe*", "\"river bank\" AND \"cafe\" *", {{{"\"river bank\"", {}}}, {{"\"cafe\" *", {}}}}},
        {"say \"hi", "\"say\" AND \"hi\"", {{{"\"say\"", {}}}, {{"\"hi\"", {}}}}},
        {"NEAR(x y)", "\"NEAR(x\" AND \"y)\"", {{{"\"NEAR(x\"", {}}}, {{"\"y)\"", {}}}}},
        {"f*ck", "\"f*ck\"", {{{"\"f*ck\"", {}}}}},
        {"river OR pho cafe", "(\"river\" OR \"pho\") AND \"cafe\"", {{river, {"\"pho\"", {}}}, {{"\"cafe\"", {}}}}},
        {"river -pho NOT cafe", "(\"river\") NOT (\"pho\" OR \"cafe\")", {{river}}},
        {"第3章 river", "\"3\" AND \"river\"", {{{"\"3\"", {"第", "章"}}}, {river}}},
        {"東京 OR river", "", {{{"", {"東京"}}, river}}},
        {"OR river NOT", "\"river\"", {{river}}},
        {"- & * \"", "", {}},
        {"   ", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IndexQuery q = parseIndexQuery(QString::fromUtf8(c.text));
        EXPECT_EQ(q.wordsMatch(), c.match);
        EXPECT_EQ(q.groups, c.groups);
    }
}

// Only a damaged file counts as damage: a query the index refuses fails on its own.
TEST_F(IndexFixture, OnlyADamagedFileIsReportedAsDamaged) {
    IndexQuery refused;
    refused.groups = {{{"\"unclosed", {}}}};
    EXPECT_FALSE(index->search(refused, "", 0, 0).ok());
    EXPECT_FALSE(index->damaged());
    ASSERT_TRUE(index->search(parseIndexQuery("river"), "", 0, 0).ok());
    spit(searchIndexPath(dir.path()), std::string(8192, 'x'));
    EXPECT_FALSE(index->search(parseIndexQuery("river"), "", 0, 0).ok());
    EXPECT_TRUE(index->damaged());
}

}  // namespace
}  // namespace corvada::test
