/*
 * Tests reading a forum's index text: a header line of balance and time offset, then five-line
 * groups of author, tags, title, content id and timestamp, with sealed fields opened by the
 * passphrase. readIndex works on a whole text, parseIndexTail on groups with no header, and
 * readIndexFile reads a stored file in pieces and must give exactly what readIndex gives on the
 * same text. An optional tag selection limits which posts load. The loaded tag list is built from
 * the tag fields as distinct, case-ignoring and sorted, using the split and compare helpers tested
 * at the end.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "posts/forumindex.h"
#include "posts/tagset.h"
#include "storage/sealed.h"
#include "support/tempdir.h"

namespace corvada {
namespace {

// Used both to seal the test fields and to read them back.
const std::string kPass = "0123456789abcdef";

// Builds one five-line group; the defaults suit tests that only care about author, tags and title.
std::string post(const std::string& author, const std::string& tags, const std::string& title,
                 const std::string& cid = "Qm1", const std::string& time = "0") {
    return author + "\n" + tags + "\n" + title + "\n" + cid + "\n" + time + "\n";
}

std::vector<std::string> titles(const LoadedIndex& index) {
    std::vector<std::string> out;
    for (const auto& p : index.posts) out.push_back(p.title);
    return out;
}

TEST(ReadIndex, HeaderOnlyGivesNoPostsButABalance) {
    // The header counts even without a line end after it.
    LoadedIndex index = readIndex("250,3600", kPass, nullptr);
    EXPECT_TRUE(index.hasHeader);
    EXPECT_EQ(index.header.balance, "250");
    EXPECT_EQ(index.header.timeOffset, 3600);
    EXPECT_TRUE(index.posts.empty());
    EXPECT_TRUE(index.tags.empty());
}

TEST(ReadIndex, EmptyTextHasNoHeader) {
    EXPECT_FALSE(readIndex("", kPass, nullptr).hasHeader);
}

TEST(ReadIndex, HeaderFields) {
    struct Case {
        const char* line;
        const char* balance;
        int32_t offset;
    } cases[] = {
        {"no comma at all", "no comma at all", 0},
        {",7", "", 7},
        {"12,-5,extra,fields", "12", -5},
        {"12,abc", "12", 0},
        {"12,5x", "12", 0},
        {"12,", "12", 0},
        {"12,99999999999", "12", 0},
        {"12,-2147483648", "12", INT32_MIN},
        {"12, +7 ", "12", 7},
        {"12,+-7", "12", 0},
    };
    for (const auto& c : cases) {
        IndexHeader h = parseIndexHeader(c.line);
        EXPECT_EQ(h.balance, c.balance) << c.line;
        EXPECT_EQ(h.timeOffset, c.offset) << c.line;
    }
}

TEST(ReadIndex, OnlyCompleteGroupsCount) {
    // The third group has no timestamp line, so it is dropped.
    std::string text = "1,0\n" + post("a", "t", "one") + post("b", "t", "two") + "c\nt\nthree\nQm3";
    EXPECT_EQ(titles(readIndex(text, kPass, nullptr)), (std::vector<std::string>{"one", "two"}));
}

TEST(ReadIndex, LineEndsOfEveryKind) {
    // CR, LF and CR LF each end a line, and the last line needs no end.
    std::string text = "1,0\r\nauthor\rtag\r\ntitle\ncid\r\n42";
    LoadedIndex index = readIndex(text, kPass, nullptr);
    ASSERT_EQ(index.posts.size(), 1u);
    EXPECT_EQ(index.posts[0].timestamp, "42");
    // "a", "", "b": CR LF ends one line, and a trailing line end adds no empty line.
    EXPECT_EQ(splitIndexLines("a\r\n\r\nb\n").size(), 3u);
    EXPECT_TRUE(splitIndexLines("").empty());
}

TEST(ReadIndex, RecordFieldsAndTrimming) {
    // The author and tags are trimmed, tabs included, while title, content id and timestamp stay
    // as written; empty tag items are left out of the tag list.
    std::string text = "1,0\n" + post("  bob \t", " a, b,,c, ", "  spaced title  ", " Qm9 ", " 17");
    LoadedIndex index = readIndex(text, kPass, nullptr);
    ASSERT_EQ(index.posts.size(), 1u);
    const TMyRec& r = index.posts[0];
    EXPECT_EQ(r.author, "bob");
    EXPECT_EQ(r.tags, "a, b,,c,");
    EXPECT_EQ(r.title, "  spaced title  ");
    EXPECT_EQ(r.cid, " Qm9 ");
    EXPECT_EQ(r.timestamp, " 17");
    EXPECT_FALSE(r.ignored);
    EXPECT_EQ(index.tags, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ReadIndex, TagsAreDistinctIgnoringCaseFirstSpellingWinsAndSorted) {
    // News is met first, so its spelling wins over news and NEWS; the list is sorted ignoring
    // case.
    std::string text = "1,0\n" + post("x", "News,zeta", "1") + post("x", "news,Alpha", "2") +
                       post("x", "beta,NEWS", "3");
    EXPECT_EQ(readIndex(text, kPass, nullptr).tags,
              (std::vector<std::string>{"Alpha", "beta", "News", "zeta"}));
}

TEST(ReadIndex, SealedFieldsOpenOnlyWithTheMarkerAtTheStart) {
    std::string sealedTitle = "!~!~!" + sealString(kPass, " secret title ");
    std::string sealedTags = "!~!~!" + sealString(kPass, "alpha, beta");
    // The tags still unseal with spaces in front, since the field is trimmed first. A marker in
    // mid-title is plain text.
    std::string text = "1,0\n" + post("x", "  " + sealedTags + " ", sealedTitle) +
                       post("x", "plain", "see !~!~!" + sealString(kPass, "no"));
    LoadedIndex index = readIndex(text, kPass, nullptr);
    ASSERT_EQ(index.posts.size(), 2u);
    EXPECT_EQ(index.posts[0].title, " secret title ");
    EXPECT_EQ(index.posts[0].tags, "alpha, beta");
    EXPECT_EQ(index.posts[1].title, "see !~!~!" + sealString(kPass, "no"));
    EXPECT_EQ(index.tags, (std::vector<std::string>{"alpha", "beta", "plain"}));
}

TEST(ReadIndex, EverySealedFieldOfOneLoadOpensFromTheStart) {
    // One key serves the whole load, but each field is its own cipher stream: a state carried
    // from one field into the next would garble every field after the first.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"first title", "a"}, {"", "b, c"}, {std::string(300, 'x'), "d"}, {"last", ""}};
    std::string posts;
    for (const auto& [title, tags] : fields)
        posts += post("x", "!~!~!" + sealString(kPass, tags), "!~!~!" + sealString(kPass, title));
    // parseIndexTail takes groups with no header line; it must unseal in the same way.
    const std::vector<TMyRec> tail = parseIndexTail(posts, kPass);
    const LoadedIndex index = readIndex("1,0\n" + posts, kPass, nullptr);
    ASSERT_EQ(index.posts.size(), fields.size());
    ASSERT_EQ(tail.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(index.posts[i].title, fields[i].first);
        EXPECT_EQ(index.posts[i].tags, fields[i].second);
        EXPECT_EQ(tail[i].title, fields[i].first);
    }
    // A wrong passphrase does not give back the sealed text.
    EXPECT_NE(readIndex("1,0\n" + posts, "another passphrase", nullptr).posts[0].title, "first title");
}

TEST(ReadIndex, FilterLoadListsPostsWithASelectedTagCaseIgnored) {
    std::string text = "1,0\n" + post("x", "news, sport", "1") + post("x", "food", "2") +
                       post("x", "SPORT", "3") + post("x", "", "4");
    std::vector<std::string> none;
    // An empty selection loads no posts and no tags but still reads the header.
    LoadedIndex nothing = readIndex(text, kPass, &none);
    EXPECT_TRUE(nothing.posts.empty());
    EXPECT_TRUE(nothing.tags.empty());
    EXPECT_EQ(nothing.header.balance, "1");

    std::vector<std::string> sport = {"Sport"};
    // "Sport" matches "sport" and "SPORT"; post 4 has no tags and never matches.
    EXPECT_EQ(titles(readIndex(text, kPass, &sport)), (std::vector<std::string>{"1", "3"}));
    std::vector<std::string> two = {"food", "news"};
    EXPECT_EQ(titles(readIndex(text, kPass, &two)), (std::vector<std::string>{"1", "2"}));
}

// Everything readIndex gives: header, records and tags.
void expectSameIndex(const LoadedIndex& a, const LoadedIndex& b, const std::string& what) {
    EXPECT_EQ(a.hasHeader, b.hasHeader) << what;
    EXPECT_EQ(a.header.balance, b.header.balance) << what;
    EXPECT_EQ(a.header.timeOffset, b.header.timeOffset) << what;
    EXPECT_EQ(a.tags, b.tags) << what;
    ASSERT_EQ(a.posts.size(), b.posts.size()) << what;
    for (std::size_t i = 0; i < a.posts.size(); ++i) {
        const TMyRec &x = a.posts[i], &y = b.posts[i];
        EXPECT_EQ(std::tie(x.author, x.tags, x.title, x.cid, x.timestamp),
                  std::tie(y.author, y.tags, y.title, y.cid, y.timestamp))
            << what << ", post " << i;
    }
}

// The stored index is read from its file a piece at a time; the pieces must not show. The
// large texts put a piece's end inside a group, and inside a CR LF.
TEST(ReadIndexFile, ReadsAsTheWholeTextDoes) {
    const std::string sealed = post("ann", "!~!~!" + sealString(kPass, "x, Y"), "!~!~!" + sealString(kPass, "t"));
    std::string crlfGroups;
    // At least 3 MiB of CR LF groups. Each title is the text's length so far, so no two titles
    // match.
    while (crlfGroups.size() < (3u << 20))
        crlfGroups += "bob\r\na, b\r\n" + std::to_string(crlfGroups.size()) + "\r\nQm2\r\nstamp\r\n";
    // The header's length puts the CR that ends a group at the last byte of the first megabyte.
    const std::size_t cr = crlfGroups.rfind("\nstamp\r", (1u << 20) - 32) + 6;
    const std::string crlfHeader = std::string((1u << 20) - 1 - cr - 4, '7') + ",0\r\n";

    const std::pair<std::string, std::string> cases[] = {
        {"empty", ""},
        {"header alone without a line end", "250,3600"},
        {"header alone", "250,3600\n"},
        {"line ends of every kind", "1,0\r\nauthor\rtag\r\ntitle\ncid\r\n42"},
        {"unfinished last group", "1,0\n" + post("a", "t", "one") + "c\nt\nthree\nQm3"},
        {"sealed fields", "1,0\n" + sealed + sealed},
        {"empty lines", "1,0\n\n\n\n\n\n" + post("a", "t", "one") + "\n\n"},
        {"CR LF across the first piece's end", crlfHeader + crlfGroups + "partial\r\n"},
        {"a line longer than a piece", "1,0\n" + post("a", "t", std::string(3u << 20, 'L'))},
    };
    test::TempDir dir;
    for (const auto& [what, text] : cases) {
        test::spit(dir.file("index"), text);
        expectSameIndex(readIndexFile(dir.file("index"), kPass, nullptr), readIndex(text, kPass, nullptr), what);
        // "A" matches the tags "a" case-ignoring, so the filtered reads have posts to compare.
        const std::vector<std::string> selected = {"A"};
        expectSameIndex(readIndexFile(dir.file("index"), kPass, &selected), readIndex(text, kPass, &selected),
                        what + " (filtered)");
    }
    ASSERT_EQ(crlfHeader.size() + cr, (1u << 20) - 1);
    EXPECT_EQ(crlfGroups[cr + 1], '\n');
    // A missing file reads like empty text: no header.
    EXPECT_FALSE(readIndexFile(dir.file("missing"), kPass, nullptr).hasHeader);
}

TEST(TagItems, TrimmedForLoadingUntrimmedForShowing) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(splitTagItems("a, b,,c,", true), (V{"a", "b", "c"}));
    // Without trimming, " b" keeps its space, but the empty items between commas and after the
    // last one are still dropped.
    EXPECT_EQ(splitTagItems("a, b,,c,", false), (V{"a", " b", "c"}));
    EXPECT_EQ(splitTagItems(" , ,", true), V{});
    EXPECT_EQ(splitTagItems("", false), V{});
}

TEST(TagItems, CaseIgnoringComparisonIsAsciiOnly) {
    EXPECT_TRUE(tagEqualsIgnoringCase("NeWs", "news"));
    // Only ASCII letters fold, so two spellings that differ only outside ASCII are unequal.
    EXPECT_FALSE(tagEqualsIgnoringCase("\xC3\x84pfel", "\xC3\xA4pfel"));  // Ä vs ä stay apart
    EXPECT_TRUE(tagLessIgnoringCase("apple", "Banana"));
    EXPECT_FALSE(tagLessIgnoringCase("Banana", "apple"));
    // Each tag is followed by a comma, the last one too; no tags give an empty text.
    EXPECT_EQ(tagText({"news", "sport"}), "news,sport,");
    EXPECT_EQ(tagText({}), "");
}

}  // namespace
}  // namespace corvada
