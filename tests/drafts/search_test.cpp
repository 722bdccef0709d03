/*
 * Checks how a search is scoped and how its hits are named. The mode picks the folder, title list
 * and passphrase file. A hit's file name is mapped back to a title either through the drafts list,
 * by recomputing each entry's draft file name, or through the forum index by content id.
 * DocumentSearch fills a folder with RTF files and checks that a match can come from raw bytes or
 * from visible text, under the case and regex options, and that bad input finds nothing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "drafts/documentsearch.h"
#include "drafts/draftnames.h"
#include "drafts/searchscope.h"
#include "posts/forumindex.h"
#include "storage/sealed.h"
#include "storage/config.h"
#include "support/tempdir.h"

namespace corvada {
namespace {

using Names = std::vector<std::string>;

TEST(SearchScope, FollowsTheMode) {
    const SearchScope notes = searchScopeFor("/p/", "defaults", NotesMode::ScratchPad);
    EXPECT_EQ(notes.kind, SearchScope::Kind::Notes);
    // In scratch pad mode the forum id "defaults" maps to the top-level edits folder, and no
    // passphrase file is named.
    EXPECT_EQ(notes.folder, "/p/data/edits/");
    EXPECT_EQ(notes.titleListFile, "/p/data/forums/drafts.txt");
    EXPECT_EQ(notes.passphraseFile, "");
    EXPECT_TRUE(notes.resultsAreDrafts);

    const SearchScope posts = searchScopeFor("/p/", "F1", NotesMode::Posts);
    EXPECT_EQ(posts.kind, SearchScope::Kind::Posts);
    EXPECT_EQ(posts.folder, "/p/data/forums/F1/downloaded/");
    EXPECT_EQ(posts.titleListFile, "/p/data/forums/F1/index.txt");
    // Only the posts scope names a passphrase file; the notes and drafts scopes leave it empty.
    EXPECT_EQ(posts.passphraseFile, "/p/data/forums/F1/passw.txt");
    EXPECT_FALSE(posts.resultsAreDrafts);

    // A forum whose id reads like a caption is still a forum.
    for (const char* id : {"F1", "Notes", "Posts"}) {
        // The kind follows the mode alone, never the text of the id.
        const SearchScope drafts = searchScopeFor("/p/", id, NotesMode::Drafts);
        EXPECT_EQ(drafts.kind, SearchScope::Kind::Drafts) << id;
        EXPECT_EQ(drafts.folder, "/p/data/forums/" + std::string(id) + "/edits/");
        EXPECT_EQ(drafts.titleListFile, "/p/data/forums/" + std::string(id) + "/drafts.txt");
        EXPECT_EQ(drafts.passphraseFile, "") << id;
        EXPECT_TRUE(drafts.resultsAreDrafts);
    }
}

TEST(SearchScope, WindowCaption) {
    EXPECT_EQ(searchWindowCaption("defaults", NotesMode::ScratchPad), "Search notes");
    EXPECT_EQ(searchWindowCaption("F1", NotesMode::Drafts), "Search drafts of [F1]");
    EXPECT_EQ(searchWindowCaption("F1", NotesMode::Posts), "Search posts of [F1]");
}

TEST(ResultTitle, DraftsAreNamedByTheirListEntry) {
    // Draft file names depend on the configured salt, so the default config is set first.
    setConfig(defaultConfig());
    const SearchScope scope = searchScopeFor("/p/", "F1", NotesMode::Drafts);
    const Names list{"First", "*Posted one", "first"};
    // Each entry's file name is recomputed with the scope's forum; "First" and "first" give
    // different names, so each finds its own entry.
    EXPECT_EQ(resultTitle(scope, list, draftFileName("First", "F1") + ".rtf"), "First");
    EXPECT_EQ(resultTitle(scope, list, draftFileName("first", "F1") + ".rtf"), "first");
    // A draft marked as posted is still found under its title.
    EXPECT_EQ(resultTitle(scope, list, draftFileName("Posted one", "F1") + ".rtf"), "Posted one");
    // Names depend on the forum: the same title in the scratch pad is another document.
    EXPECT_EQ(resultTitle(scope, list, draftFileName("First", "defaults") + ".rtf"), "not found");
    // When no entry matches, the title is the literal "not found".
    EXPECT_EQ(resultTitle(scope, {}, "x.rtf"), "not found");
}

TEST(PostResult, PostsAreNamedAsThePostsListShowsThemAndCarryTheirContentId) {
    const std::string pass = "0123456789abcdef";
    const std::string sealed = "!~!~!" + sealString(pass, "Secret title");
    // After the header, each post is five lines: author, tags, title, content id and time. The
    // "!~!~!" prefix marks a title sealed with pass.
    const std::string text = "120,0\n"
                             "alice\nnews\n Plain title \nQmCid1\n1700000000\n"
                             "bob\n\n" + sealed + "\nQmCid2\n1700000001\n"
                             "carol\nnews\nSecret title\nQmCid3\n1700000002\n"
                             "dave\nnews\nQmCid1\nQmCid4\n1700000003\n"
                             "frank\nnews\nListed again\nQmCid1\n1700000004\n"
                             "erin\nnews\nUnfinished\nQmCid5\n";
    const std::vector<std::string_view> index = splitIndexLines(text);
    const struct {
        const char* file;
        PostResult expected;
    } cases[] = {
        {"QmCid1.rtf", {" Plain title ", "QmCid1"}},   // blanks kept, as listed; the first listing
        {"QmCid2.rtf", {"Secret title", "QmCid2"}},     // sealed: opened
        {"QmCid3.rtf", {"Secret title", "QmCid3"}},     // same title, its own post
        {"QmCid4.rtf", {"QmCid1", "QmCid4"}},           // a title line is never a content id
        {"QmCid5.rtf", {"QmCid5.rtf not found", ""}},   // incomplete group: not listed
        {"QmOther.rtf", {"QmOther.rtf not found", ""}},
        {"120,0.rtf", {"120,0.rtf not found", ""}},
        {".rtf", {".rtf not found", ""}},
    };
    // PostResults builds its lookup once, and each case checks that it agrees with the one-off
    // postResult.
    const PostResults many(index, pass);
    for (const auto& c : cases) {
        for (const PostResult& got : {postResult(index, pass, c.file), many.of(c.file)}) {
            EXPECT_EQ(got.title, c.expected.title) << c.file;
            EXPECT_EQ(got.cid, c.expected.cid) << c.file;
        }
    }
}

class DocumentSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // The files cover plain, lowercase and escaped-byte text, a word split by a bold group, a
        // non-RTF file, a folder named like a document, and Hebrew and Vietnamese code pages; only
        // .rtf files appear among the expected results.
        test::spit(dir.file("a.rtf"), "{\\rtf1\\ansi Hello World, she said \"hi\".\\par}");
        test::spit(dir.file("b.rtf"), "{\\rtf1\\ansi hello there\\par}");
        test::spit(dir.file("c.rtf"), "{\\rtf1\\ansi\\ansicpg1252 Un caf\\'e9 noir\\par}");
        test::spit(dir.file("d.rtf"), "{\\rtf1\\ansi Hel{\\b lo} Wor\\par}");
        test::spit(dir.file("e.txt"), "Hello World");
        // A directory named f.rtf must be skipped, never reported.
        mkdir(dir.file("f.rtf").c_str(), 0700);
        test::spit(dir.file("g.rtf"), "{\\rtf1\\ansi\\ansicpg1255{\\fonttbl{\\f0\\fcharset177 X;}}\\f0 "
                                      "\\'f9\\'ec\\'e5\\'ed}");
        test::spit(dir.file("h.rtf"), "{\\rtf1\\ansi\\ansicpg1258 Ti\\'ea\\'ecng Vi\\'ea\\'f2t\\par}");
    }
    Names find(const std::string& text, bool caseSensitive, bool regex) {
        // Results are bare file names, without the folder.
        return searchDocuments(dir.path(), text, {caseSensitive, regex});
    }
    test::TempDir dir;
};

TEST_F(DocumentSearch, OptionCombinations) {
    const struct {
        const char* text;
        bool caseSensitive, regex;
        Names expected;
    } cases[] = {
        {"Hello", true, false, {"a.rtf", "d.rtf"}},            // d only through visible text
        {"hello", false, false, {"a.rtf", "b.rtf", "d.rtf"}},
        {"hello", true, false, {"b.rtf"}},
        {"H.llo\\s+W", true, true, {"a.rtf", "d.rtf"}},
        {"h.llo\\s+w", true, true, {}},
        {"h.llo\\s+w", false, true, {"a.rtf", "d.rtf"}},
        {"^\\{\\\\rtf1\\\\ansi hello", true, true, {"b.rtf"}},
        {"said \"hi\"", true, false, {"a.rtf"}},               // quotes are just text
        {"café", true, false, {"c.rtf"}},                      // escaped in the file
        {"CAFÉ", false, false, {"c.rtf"}},
        {"CAFÉ", true, false, {}},
        {"caf.\\b", false, true, {"c.rtf"}},
        {"\\rtf1", true, false, {"a.rtf", "b.rtf", "c.rtf", "d.rtf", "g.rtf", "h.rtf"}},  // raw bytes count too
        {"שלום", true, false, {"g.rtf"}},                      // Hebrew: the last letter too
        {"Tiếng Việt", false, false, {"h.rtf"}},               // Vietnamese: marks joined to letters
    };
    // A file matches if either its raw bytes or its decoded visible text match. "Hello" finds
    // d.rtf only once the bold group is removed, "\rtf1" matches the raw bytes of every RTF file,
    // and "café" is found in c.rtf only by decoding \'e9 with code page 1252.
    for (const auto& c : cases)
        EXPECT_EQ(find(c.text, c.caseSensitive, c.regex), c.expected)
            << c.text << " case=" << c.caseSensitive << " regex=" << c.regex;
}

TEST_F(DocumentSearch, NothingForEmptyTextBadPatternOrMissingFolder) {
    // An empty query, a pattern that fails to compile and a missing folder each give an empty list
    // rather than an error.
    EXPECT_EQ(find("", false, false), Names{});
    EXPECT_EQ(find("(unclosed", false, true), Names{});
    EXPECT_EQ(find("[", true, true), Names{});
    EXPECT_EQ(searchDocuments(dir.file("missing/"), "Hello", {}), Names{});
}

}  // namespace
}  // namespace corvada
