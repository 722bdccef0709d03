/*
 * Checks the draft naming helpers: a typed title is trimmed before its asterisks are removed, an
 * editor's shown name is its program file name with a final ".exe" dropped in any case, and a
 * draft's file name and path depend on the title, the forum and the configured salt. Tests that
 * change the global config put the default back before leaving.
 */
#include <gtest/gtest.h>

#include "drafts/draftnames.h"
#include "storage/config.h"

namespace corvada {
namespace {

TEST(DraftTitle, TrimsThenRemovesEveryAsterisk) {
    const struct {
        const char* typed;
        const char* title;
    } cases[] = {
        {" *My note* ", "My note"},
        {"* Hello", " Hello"},  // the blank was inside the trimmed text
        {"\t**\r\n", ""},
        {"a*b*c", "abc"},
        {"Crème brûlée", "Crème brûlée"},
    };
    // The "* Hello" case fixes the order: trimming first leaves "* Hello" and removing the
    // asterisk gives " Hello", while removing first and then trimming would give "Hello".
    for (const auto& c : cases) EXPECT_EQ(cleanDraftTitle(c.typed), c.title) << c.typed;
}

TEST(EditorName, IsTheProgramsFileName) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/usr/bin/abiword", "abiword"},
        {"C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe", "wordpad"},
        {"C:/Tools/TextMaker.EXE", "TextMaker"},
        {"ted", "ted"},
        {"/opt/editor/", "/opt/editor/"},  // names no file: shown as written
        {".exe", ".exe"},
    };
    // A path ending in a separator, or a bare ".exe", leaves no name to show, so the input comes
    // back unchanged.
    for (const auto& c : cases) EXPECT_EQ(editorName(c.path), c.name) << c.path;
}

TEST(DraftFileName, IsSaltedMd5OfTitleAndForum) {
    setConfig(defaultConfig());
    EXPECT_EQ(draftFileName("My note", "defaults"), "21d2aa99fa07fda6dd100a54782cd5fe");
    EXPECT_NE(draftFileName("My note", "ForumOne123"), draftFileName("My note", "defaults"));
    EXPECT_NE(draftFileName("my note", "defaults"), draftFileName("My note", "defaults"));

    Config other = defaultConfig();
    other.secrets.draftNameSalt = "ukjumikoX";
    setConfig(other);
    EXPECT_EQ(draftFileName("My note", "ForumOne123"), "b0810a8ba7c9beaf4ef82fe5b382d68a");
    // Restored so that tests run after this one see the default salt again.
    setConfig(defaultConfig());
}

TEST(DraftPath, ScratchPadAndForumDocumentsLiveApart) {
    setConfig(defaultConfig());
    const std::string name = "21d2aa99fa07fda6dd100a54782cd5fe.rtf";
    // The scratch pad ("defaults") keeps its documents in data/edits, while any other forum uses
    // data/forums/<id>/edits.
    EXPECT_EQ(draftPath("/p/", "defaults", "My note"), "/p/data/edits/" + name);
    EXPECT_EQ(draftPath("/p/", "ForumOne123", "My note"),
              "/p/data/forums/ForumOne123/edits/" + draftFileName("My note", "ForumOne123") +
                  ".rtf");
}

}  // namespace
}  // namespace corvada
