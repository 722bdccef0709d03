// Writing drafts and notes in the external editor.
#include "app/corvadaMain.h"
#include "draftsguikit.h"
#include "drafts/draftnames.h"
#include "storage/textfile.h"
#include "storage/waitcursor.h"

namespace corvada::test {
namespace {

using Entries = std::vector<std::string>;

class EditorRun : public DraftsWindow {};

TEST_F(EditorRun, TitleIsCleanedThenTheNoteIsWrittenAndListed) {
    const struct {
        const char* typed;
        const char* title;
    } cases[] = {{" *My note* ", "My note"}, {"* Hello", " Hello"}};
    Entries listed;
    for (const auto& c : cases) {
        editor->willWrite(rtfWithText(std::string("Body of ") + c.title));
        createOrEdit(c.typed);
        EXPECT_EQ(f().postTitle->text().toStdString(), c.title);
        const std::string doc = app->path("data/edits/" + draftFileName(c.title, "defaults") + ".rtf");
        EXPECT_EQ(f().draftPath(c.title), doc);
        EXPECT_TRUE(fileExists(doc)) << c.typed;
        EXPECT_EQ(f().currentPost->toPlainText().toStdString(), std::string("Body of ") + c.title);
        listed.push_back(c.title);
    }
    EXPECT_EQ(entries(f().draftsList), listed);
    EXPECT_EQ(slurp(app->path("data/forums/drafts.txt")), "My note\r\n Hello\r\n");
    // The editor got the document path as its one argument, blanks and all.
    EXPECT_EQ(editor->log(), (Entries{"1", f().draftPath("My note"), "1", f().draftPath(" Hello")}));
    EXPECT_EQ(waitCursor().count(), 0);
}

TEST_F(EditorRun, BlankTitleStartsNothing) {
    createOrEdit("  ** \t");
    EXPECT_EQ(app->dialogs.messages(), (Entries{"Post title cannot be blank"}));
    EXPECT_TRUE(editor->log().empty());
    EXPECT_EQ(f().postTitle->text(), QString());
}

TEST_F(EditorRun, SameTitleNamesOtherDocumentsInEachForumAndTheScratchPad) {
    editor->willWrite(rtfWithText("scratch"));
    createOrEdit("Plans");
    const std::string scratchDoc = f().draftPath("Plans");

    openForum("ForumOne123", indexOf({}));
    editor->willWrite(rtfWithText("forum one"));
    createOrEdit("Plans");
    const std::string forumDoc = f().draftPath("Plans");

    EXPECT_EQ(forumDoc, app->path("data/forums/ForumOne123/edits/" +
                                  draftFileName("Plans", "ForumOne123") + ".rtf"));
    EXPECT_NE(forumDoc, scratchDoc);
    EXPECT_NE(slurp(forumDoc), slurp(scratchDoc));
    EXPECT_EQ(slurp(app->path("data/forums/ForumOne123/drafts.txt")), "Plans\r\n");
    EXPECT_EQ(slurp(app->path("data/forums/drafts.txt")), "Plans\r\n");
}

TEST_F(EditorRun, EditingKeepsTheEntryAndItsMark) {
    makeForumFolder(*app, "ForumOne123");
    spit(app->path("data/forums/ForumOne123/drafts.txt"), "*Posted\nOther\n");
    openForum("ForumOne123", indexOf({{"alice", "news", "Posted", "QmA", "1700000000"}}));
    ASSERT_EQ(entries(f().draftsList), (Entries{"*Posted", "Other"}));

    editor->willWrite(rtfWithText("new text"));
    createOrEdit("Posted");
    EXPECT_EQ(entries(f().draftsList), (Entries{"*Posted", "Other"}));
    EXPECT_EQ(slurp(app->path("data/forums/ForumOne123/drafts.txt")), "*Posted\r\nOther\r\n");

    // Listed unmarked (letter case aside): neither the list nor its file changes.
    spit(app->path("data/forums/ForumOne123/drafts.txt"), "*Posted\nOther\n");
    editor->willWrite(rtfWithText("other text"));
    createOrEdit("OTHER");
    EXPECT_EQ(entries(f().draftsList), (Entries{"*Posted", "Other"}));
    EXPECT_EQ(slurp(app->path("data/forums/ForumOne123/drafts.txt")), "*Posted\nOther\n");
}

TEST_F(EditorRun, ClosingWithoutSavingANewTitleLeavesNoTrace) {
    for (bool leaveEmpty : {true, false}) {
        if (leaveEmpty) editor->willLeaveEmpty();
        else editor->willNotTouch();
        createOrEdit("Never written");
        EXPECT_FALSE(fileExists(f().draftPath("Never written")));
        EXPECT_TRUE(entries(f().draftsList).empty());
        EXPECT_FALSE(fileExists(app->path("data/forums/drafts.txt")));
        EXPECT_EQ(f().currentPost->toPlainText(), QString());
    }
}

TEST_F(EditorRun, EditorThatCannotStartIsReportedAndLeavesNothingBehind) {
    f().editorPath = app->path("no such editor");
    createOrEdit("A note");
    ASSERT_EQ(app->dialogs.messages().size(), 1u);
    EXPECT_EQ(app->dialogs.messages()[0].rfind("The external editor could not be started:\n" +
                                                    f().editorPath + "\n",
                                                0),
              0u);
    EXPECT_NE(app->dialogs.messages()[0].find("WordPad"), std::string::npos);
    EXPECT_EQ(f().currentPost->toPlainText(), QString());
    EXPECT_EQ(waitCursor().count(), 0);
    EXPECT_FALSE(fileExists(f().draftPath("A note")));
    EXPECT_TRUE(entries(f().draftsList).empty());

    // An existing document is never removed because the editor failed.
    spit(f().draftPath("A note"), rtfWithText("kept"));
    createOrEdit("A note");
    EXPECT_EQ(slurp(f().draftPath("A note")), rtfWithText("kept"));
}

}  // namespace
}  // namespace corvada::test
