// Writing drafts and notes in the external editor.
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "app/corvadaMain.h"
#include "draftsguikit.h"
#include "drafts/draftdocument.h"
#include "drafts/draftnames.h"
#include "drafts/editorcopy.h"
#include "search/searchservice.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"
#include "support/indexedsearch.h"
#include "app/waitcursor.h"

namespace corvada::test {
namespace {

using Entries = std::vector<std::string>;

class EditorRun : public DraftsWindow {};

// Cleaning strips outer blanks and asterisks but keeps an inner blank: " *My note* " loses both
// blanks and both asterisks to give "My note", while "* Hello" loses only its leading asterisk, so
// " Hello" keeps the blank that followed it.
TEST_F(EditorRun, TitleIsCleanedThenTheNoteIsWrittenAndListed) {
    const struct {
        const char* typed;
        const char* title;
    } cases[] = {{" *My note* ", "My note"}, {"* Hello", " Hello"}};
    Entries listed;
    for (const auto& c : cases) {
        // Each body names its own title, so the text shown afterwards proves which document was
        // read back into the window.
        editor->willWrite(rtfWithText(std::string("Body of ") + c.title));
        createOrEdit(c.typed);
        EXPECT_EQ(f().postTitle->text().toStdString(), c.title);
        // With no forum open the document lies under data/edits, named by draftFileName for
        // "defaults" plus ".rtf".
        const std::string doc = app->path("data/edits/" + draftFileName(c.title, "defaults") + ".rtf");
        EXPECT_EQ(f().draftPath(c.title), doc);
        EXPECT_TRUE(fileExists(doc)) << c.typed;
        EXPECT_EQ(f().currentPost->toPlainText().toStdString(), std::string("Body of ") + c.title);
        listed.push_back(c.title);
    }
    EXPECT_EQ(entries(f().draftsList), listed);
    // The list file is rewritten with CRLF line ends, one title per line in the order the notes
    // were made.
    EXPECT_EQ(slurp(app->path("data/forums/drafts.txt")), "My note\r\n Hello\r\n");
    // The editor got the document path as its one argument, blanks and all.
    EXPECT_EQ(editor->log(), (Entries{"1", f().draftPath("My note"), "1", f().draftPath(" Hello")}));
    // The wait cursor must be off again once each editor run has ended.
    EXPECT_EQ(waitCursor().count(), 0);
}

// The search index is told of a note as the editor ends and as it is deleted, with no search
// in between.
TEST_F(EditorRun, TheSearchIndexFollowsTheEditorAndDeletion) {
    ASSERT_NE(f().searchIndex(), nullptr);
    // Waiting here keeps the start-up pass from running at the same time as the update for the new
    // note.
    f().searchIndex()->wait();  // the start-up check is over
    const std::string file = draftFileName("Otter note", "defaults") + ".rtf";
    editor->willWrite(rtfWithText("Otters at dawn"));
    createOrEdit("Otter note");
    // flush makes the pending update visible before the index is queried.
    f().searchIndex()->flush();
    EXPECT_EQ(indexedNames(app->path(""), "data/edits/", "otters"), Entries{file});

    clickRow(f().draftsList, 0, Qt::LeftButton);
    // The yes is queued before the right click so that the confirmation the click raises is
    // answered without a person.
    app->dialogs.answerNext(true);
    clickRow(f().draftsList, 0, Qt::RightButton);
    ASSERT_FALSE(fileExists(app->path("data/edits/" + file)));
    f().searchIndex()->flush();
    // After deletion the same query must find nothing, showing that the entry left the index as
    // the file went.
    EXPECT_EQ(indexedNames(app->path(""), "data/edits/", "otters"), Entries{});
}

// With the folder's key in memory the editor gets a plaintext copy in the scratch folder, named
// without the title, and only while it runs; the draft stays sealed. Also when the editor
// cannot start, no copy is left.
TEST_F(EditorRun, AProtectedDraftIsEditedThroughACopyGoneWhenTheEditorEnds) {
    TempDir scratch;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keptTmp = oldTmp ? oldTmp : "";
    // TMPDIR is pointed at a fresh folder for this test, so the scratch-folder counts below see
    // only this test's copies.
    setenv("TMPDIR", scratch.path().c_str(), 1);
    // Only the first bytes are listed; the rest of the array is zero-filled by the language.
    const unsigned char key[PrivateKeyVault::kKeySize] = {4, 8, 15, 16, 23, 42};
    PrivateKeyVault::unlock(key);
    // The destructor runs on every exit, including an ASSERT that returns early, so the vault and
    // TMPDIR never leak into later tests.
    struct Reset {
        std::string tmp;
        bool hadTmp;
        ~Reset() {
            PrivateKeyVault::setUnprotected();
            if (hadTmp) setenv("TMPDIR", tmp.c_str(), 1);
            else unsetenv("TMPDIR");
        }
    } reset{keptTmp, oldTmp != nullptr};

    editor->willWrite(rtfWithText("Otters at dawn"));
    createOrEdit("Otter note");
    // Edited again: the copy holds the draft's text (the stand-in saves nothing this time).
    editor->willNotTouch();
    createOrEdit("Otter note");
    const Entries log = editor->log();
    // Two starts give four log lines: an argument count, then the path it was given, for each
    // start.
    ASSERT_EQ(log.size(), 4u);
    for (const std::string& copy : {log[1], log[3]}) {
        EXPECT_EQ(copy.rfind(scratchFolder() + "edit-", 0), 0u) << copy;
        EXPECT_FALSE(fileExists(copy));
    }
    // Each run gets a copy under a new name rather than reusing the last one.
    EXPECT_NE(log[1], log[3]);
    EXPECT_EQ(filesUnder(scratchFolder()).size(), 0u);
    const std::string draft = f().draftPath("Otter note");
    // On disk the draft stays sealed, and unsealing it gives back exactly the RTF the editor saved
    // through the copy.
    EXPECT_TRUE(isPrivateSealed(slurp(draft)));
    EXPECT_EQ(readPrivateFile(draft), rtfWithText("Otters at dawn"));
    EXPECT_EQ(f().currentPost->toPlainText().toStdString(), "Otters at dawn");

    // A path to no file makes the start fail; one message is expected, no copy may remain and the
    // sealed draft keeps its text.
    app->changeSession([&](Session& s) { s.editorPath = app->path("no such editor"); });
    createOrEdit("Otter note");
    EXPECT_EQ(app->dialogs.messages().size(), 1u);
    EXPECT_EQ(filesUnder(scratchFolder()).size(), 0u);
    EXPECT_EQ(readPrivateFile(draft), rtfWithText("Otters at dawn"));
}

// A copy left by a program killed while the editor ran is sealed back into its draft as the
// program starts again, and removed.
TEST(EditorCopyAtStart, ALeftCopyIsSealedBackAndRemoved) {
    TempDir scratch;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keptTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", scratch.path().c_str(), 1);
    const unsigned char key[PrivateKeyVault::kKeySize] = {16, 23, 42};
    PrivateKeyVault::unlock(key);
    struct Reset {
        std::string tmp;
        bool hadTmp;
        ~Reset() {
            PrivateKeyVault::setUnprotected();
            if (hadTmp) setenv("TMPDIR", tmp.c_str(), 1);
            else unsetenv("TMPDIR");
        }
    } reset{keptTmp, oldTmp != nullptr};

    // The app is not started yet, so the copy below exists before start-up, as it would after a
    // kill mid-edit.
    AppFixture app;
    const std::string draft = draftPath(app.path(""), "defaults", "Killed mid-edit");
    std::filesystem::create_directories(std::filesystem::path(draft).parent_path());
    ASSERT_TRUE(writePrivateFile(draft, rtfWithText("Before the editor")).ok());
    auto copy = makeEditorCopy(draft);
    ASSERT_TRUE(copy.ok()) << copy.error();
    // Writing new RTF into the copy plays the editor having saved before the program died.
    spit(copy.value().copy, rtfWithText("Saved in the editor"));

    // Start-up must seal the copy's text back into the draft without showing any message.
    app.start();
    EXPECT_EQ(app.dialogs.messages(), std::vector<std::string>{});
    EXPECT_EQ(readPrivateFile(draft), rtfWithText("Saved in the editor"));
    EXPECT_TRUE(isPrivateSealed(slurp(draft)));
    EXPECT_EQ(filesUnder(scratchFolder()).size(), 0u);
}

TEST_F(EditorRun, BlankTitleStartsNothing) {
    // Blanks, asterisks and a tab all clean away, leaving a blank title that is refused before any
    // editor starts.
    createOrEdit("  ** \t");
    EXPECT_EQ(app->dialogs.messages(), (Entries{"Post title cannot be blank"}));
    EXPECT_TRUE(editor->log().empty());
    EXPECT_EQ(f().postTitle->text(), QString());
}

TEST_F(EditorRun, SameTitleNamesOtherDocumentsInEachForumAndTheScratchPad) {
    editor->willWrite(rtfWithText("scratch"));
    createOrEdit("Plans");
    // The scratch pad's path is kept to compare with the forum's document of the same title.
    const std::string scratchDoc = f().draftPath("Plans");

    openForum("ForumOne123", indexOf({}));
    editor->willWrite(rtfWithText("forum one"));
    createOrEdit("Plans");
    const std::string forumDoc = f().draftPath("Plans");

    EXPECT_EQ(forumDoc, app->path("data/forums/ForumOne123/edits/" +
                                  draftFileName("Plans", "ForumOne123") + ".rtf"));
    EXPECT_NE(forumDoc, scratchDoc);
    EXPECT_NE(slurp(forumDoc), slurp(scratchDoc));
    // Each place keeps its own list file, and both end up listing "Plans".
    EXPECT_EQ(slurp(app->path("data/forums/ForumOne123/drafts.txt")), "Plans\r\n");
    EXPECT_EQ(slurp(app->path("data/forums/drafts.txt")), "Plans\r\n");
}

TEST_F(EditorRun, EditingKeepsTheEntryAndItsMark) {
    makeForumFolder(*app, "ForumOne123");
    // The leading asterisk marks an entry; the file starts with bare LF line ends on purpose.
    spit(app->path("data/forums/ForumOne123/drafts.txt"), "*Posted\nOther\n");
    openForum("ForumOne123", indexOf({{"alice", "news", "Posted", "QmA", "1700000000"}}));
    ASSERT_EQ(entries(f().draftsList), (Entries{"*Posted", "Other"}));

    editor->willWrite(rtfWithText("new text"));
    createOrEdit("Posted");
    EXPECT_EQ(entries(f().draftsList), (Entries{"*Posted", "Other"}));
    // Editing a marked entry keeps its mark and position, but the file is written again, now with
    // CRLF.
    EXPECT_EQ(slurp(app->path("data/forums/ForumOne123/drafts.txt")), "*Posted\r\nOther\r\n");

    // Listed unmarked (letter case aside): neither the list nor its file changes.
    spit(app->path("data/forums/ForumOne123/drafts.txt"), "*Posted\nOther\n");
    editor->willWrite(rtfWithText("other text"));
    // "OTHER" matches "Other" ignoring letter case, so nothing is added and the file keeps its LF
    // ends, proving it was not rewritten.
    createOrEdit("OTHER");
    EXPECT_EQ(entries(f().draftsList), (Entries{"*Posted", "Other"}));
    EXPECT_EQ(slurp(app->path("data/forums/ForumOne123/drafts.txt")), "*Posted\nOther\n");
}

TEST_F(EditorRun, ClosingWithoutSavingANewTitleLeavesNoTrace) {
    // Both an editor that empties the document and one that leaves it untouched must undo the new
    // title entirely.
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

// An editor that opens an empty file as plain text saves plain text: a new draft must start as
// RTF for the formatting typed into it to survive.
TEST_F(EditorRun, NewDraftsStartAsRtfSoTheEditorKeepsTheirFormatting) {
    const std::string bold = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
                             "\\pard\\f0 {\\b Bold} words\\par\n}\n";
    editor->willEditAsRtf(bold);
    createOrEdit("Formatted");
    EXPECT_EQ(slurp(f().draftPath("Formatted")), bold);
    EXPECT_EQ(f().currentPost->toPlainText(), "Bold words");
    EXPECT_EQ(entries(f().draftsList), Entries{"Formatted"});
}

TEST_F(EditorRun, DocumentsThatShowNothingCountAsEmpty) {
    const std::string png = "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                            "1f15c4890000000d4944415478da63f8ffff3f0005fe02fea7d6a2360000000049454e44ae426082";
    const struct {
        const char* what;
        std::string bytes;
        bool empty;
    } cases[] = {
        {"nothing", "", true},
        {"blanks", " \r\n\t ", true},
        {"the seed itself", newDraftDocument(), true},
        {"RTF showing no text", "{\\rtf1\\ansi {\\b }\\par\\par }", true},
        {"RTF with a word", "{\\rtf1\\ansi {\\b x}\\par}", false},
        {"RTF with only a picture", "{\\rtf1\\ansi {\\pict\\pngblip " + png + "}}", false},
        {"plain text", "a note", false},
    };
    // Emptiness goes by what a reader would show, not by byte count: the seed and RTF holding only
    // empty groups and paragraph marks count as empty, while one picture without any text does
    // not.
    for (const auto& c : cases) EXPECT_EQ(isEmptyDraft(c.bytes), c.empty) << c.what;
}

// While the editor is open the window keeps running (timers fire, it repaints), the new title
// is already listed on disk, and clicks and keys are dropped rather than queued for later.
TEST_F(EditorRun, WindowStaysAliveAndDropsInputWhileTheEditorIsOpen) {
    editor->willEditAsRtf(rtfWithText("slow"), 700);
    int ticks = 0;
    std::string listedMeanwhile;
    QString shownMeanwhile;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Only the second tick acts, about 100 ms in, while the editor is surely still open; it
        // samples the state and sends a click and a key that must be dropped.
        if (++ticks != 2) return;
        listedMeanwhile = slurp(app->path("data/forums/drafts.txt"));
        shownMeanwhile = f().currentPost->toPlainText();
        QTest::mouseClick(f().editPostBtn, Qt::LeftButton);
        QTest::keyClick(f().postTitle, Qt::Key_X);
    });
    timer.start();
    createOrEdit("Slow note");
    timer.stop();
    // Three or more ticks prove that the event loop ran while the editor was open.
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(listedMeanwhile, "Slow note\r\n");
    EXPECT_EQ(shownMeanwhile, "Waiting for data from external application!");
    // Draining events here would run a queued click or key: the click would start a second editor
    // and add log lines, and the X would change the title.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->log(), (Entries{"1", f().draftPath("Slow note")}));
    EXPECT_EQ(f().postTitle->text(), "Slow note");
    EXPECT_EQ(f().currentPost->toPlainText(), "slow");
    EXPECT_EQ(waitCursor().count(), 0);
}

TEST_F(EditorRun, EditorThatCannotStartIsReportedAndLeavesNothingBehind) {
    app->changeSession([&](Session& s) { s.editorPath = app->path("no such editor"); });
    createOrEdit("A note");
    ASSERT_EQ(app->dialogs.messages().size(), 1u);
    // The message must start with this fixed line, followed by the configured path on its own
    // line.
    EXPECT_EQ(app->dialogs.messages()[0].rfind("The external editor could not be started:\n" +
                                                    f().session().editorPath + "\n",
                                                0),
              0u);
    EXPECT_NE(app->dialogs.messages()[0].find("WordPad"), std::string::npos);
    EXPECT_EQ(f().currentPost->toPlainText(), QString());
    EXPECT_EQ(waitCursor().count(), 0);
    EXPECT_FALSE(fileExists(f().draftPath("A note")));
    EXPECT_TRUE(entries(f().draftsList).empty());
    EXPECT_FALSE(fileExists(app->path("data/forums/drafts.txt")));

    // An existing document is never removed because the editor failed.
    spit(f().draftPath("A note"), rtfWithText("kept"));
    createOrEdit("A note");
    EXPECT_EQ(slurp(f().draftPath("A note")), rtfWithText("kept"));
}

}  // namespace
}  // namespace corvada::test
