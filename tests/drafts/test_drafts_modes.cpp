// The modes of the Notes tab, the drafts list and the right-click tag filter.
#include "app/corvadaMain.h"
#include "draftsguikit.h"
#include "storage/textfile.h"

namespace corvada::test {
namespace {

using Entries = std::vector<std::string>;

// Three posts, listed in this order by title. The second field holds comma-separated tags, so
// carol's post carries both tags and a "sport" filter keeps bob's and carol's posts.
const std::string kIndex = indexOf({{"alice", "news", "Hello", "QmA", "1700000000"},
                                    {"bob", "sport", "Match report", "QmB", "1700000100"},
                                    {"carol", "news,sport", "Both", "QmC", "1700000200"}});

class NotesModes : public DraftsWindow {};

// With no forum opened, the current forum id is "defaults" and the Notes tab shows the scratch
// pad: the drafts list, the edit button, and hints in place of the forum panels.
TEST_F(NotesModes, ScratchPadLayout) {
    TForm1& w = f();
    EXPECT_EQ(w.view.currentForumId(), "defaults");
    EXPECT_EQ(w.tabCaption(w.currWorkTab), "Notes");
    EXPECT_EQ(w.PostsOrDraftsLabel->text(), "Drafts");
    EXPECT_TRUE(w.PostsOrDraftsLabel->toolTip().isEmpty());
    EXPECT_FALSE(w.draftsList->isHidden());
    EXPECT_TRUE(w.postsList->isHidden());
    EXPECT_TRUE(w.TitlePanel->isHidden());
    EXPECT_TRUE(w.mainTagsPanel->isHidden());
    EXPECT_TRUE(w.currentPostTitleEtc->isHidden());
    EXPECT_EQ(w.currentPostTitleEtc->text(),
              "Scratch pad mode. Select a forum from the 'Forum tab' for actual work");
    EXPECT_FALSE(w.editPostBtn->isHidden());
    EXPECT_TRUE(w.sendPostBtn->isHidden());
    EXPECT_EQ(w.postTitle->toolTip(), "Title of a draft \n(not associated with any forum)");
    EXPECT_TRUE(w.currentPost->toPlainText().startsWith("TIP: \nThis tab is currently focused"));

    w.PostsOrDraftsLabelClick();  // nothing to toggle without a forum
    EXPECT_EQ(w.PostsOrDraftsLabel->text(), "Drafts");
}

TEST_F(NotesModes, OpeningAForumEndsInDraftsModeAndTheLabelToggles) {
    // Both drafts files are written with different entries, so the test can tell the two lists
    // apart. The scratch note must not show in the forum and must come back when the scratch pad
    // is entered again.
    spit(app->path("data/forums/drafts.txt"), "scratch note\r\n");
    f().enterScratchPadMode();
    makeForumFolder(*app, "ForumOne123");
    spit(app->path("data/forums/ForumOne123/drafts.txt"), "forum draft\r\n");
    server.setIndex(kIndex);
    f().view.openForumId("ForumOne123");
    f().enterForumMode();

    TForm1& w = f();
    EXPECT_EQ(w.tabCaption(w.currWorkTab), "ForumOne123");
    // Right after the forum opens, the label reads "Posts", the drafts list is hidden and the send
    // button is shown. The forum's drafts are already loaded below, though hidden.
    EXPECT_EQ(w.PostsOrDraftsLabel->text(), "Posts");
    EXPECT_EQ(w.PostsOrDraftsLabel->toolTip(),
              "Toggle between Posts and Drafts\nRight click when on \"Posts\" to toggle\nthose "
              "posts which has selected tags");
    EXPECT_EQ(entries(w.postsList), (Entries{"Hello", "Match report", "Both"}));
    EXPECT_EQ(entries(w.draftsList), (Entries{"forum draft"}));
    EXPECT_TRUE(w.draftsList->isHidden());
    EXPECT_FALSE(w.TitlePanel->isHidden());
    EXPECT_FALSE(w.extraQuibs->isHidden());
    EXPECT_TRUE(w.editPostBtn->isHidden());
    EXPECT_FALSE(w.sendPostBtn->isHidden());
    EXPECT_EQ(w.postTitle->toolTip(), "Title of a post");

    w.PostsOrDraftsLabelClick();
    EXPECT_EQ(w.PostsOrDraftsLabel->text(), "Drafts");
    EXPECT_FALSE(w.draftsList->isHidden());
    EXPECT_TRUE(w.postsList->isHidden());
    EXPECT_TRUE(w.RefreshLabel->isHidden());
    EXPECT_TRUE(w.mainTagsPanel->isHidden());
    EXPECT_FALSE(w.editPostBtn->isHidden());
    EXPECT_EQ(w.postTitle->toolTip(), "Title of a draft in this forum");

    // A post row and a tag are selected before toggling back, to show that the toggle clears both:
    // no selected rows, current row -1 and no selected tags.
    w.postsList->setRowSelected(1, true);
    w.tagsList->item(0)->setSelected(true);
    w.PostsOrDraftsLabelClick();
    EXPECT_EQ(w.PostsOrDraftsLabel->text(), "Posts");
    EXPECT_FALSE(w.RefreshLabel->isHidden());
    EXPECT_TRUE(w.postsList->selectedRows().empty());
    EXPECT_EQ(w.postsList->currentRow(), -1);
    EXPECT_TRUE(w.tagsList->selectedItems().isEmpty());
    // This tooltip differs from the "Title of a post" set when the forum opened. The text depends
    // on the path that led into the mode.
    EXPECT_EQ(w.postTitle->toolTip(), "Title of a post in this forum");

    // Back in the scratch pad the notes come back.
    w.enterScratchPadMode();
    EXPECT_EQ(entries(w.draftsList), (Entries{"scratch note"}));
    EXPECT_EQ(w.postsList->count(), 0);
}

// The mode is data: a forum whose id reads "Notes" toggles like any other, and the label and
// caption only show the mode.
TEST_F(NotesModes, AForumNamedLikeACaptionStillToggles) {
    TForm1& w = f();
    // The count of 3 covers setting the mode and the two toggles, so each change emits
    // notesModeChanged exactly once.
    int changes = 0;
    QObject::connect(&w, &TForm1::notesModeChanged, [&](NotesMode) { ++changes; });
    w.view.openForumId("Notes");
    w.setNotesMode(NotesMode::Posts);
    EXPECT_EQ(w.tabCaption(w.currWorkTab), "Notes");
    w.PostsOrDraftsLabelClick();
    EXPECT_EQ(w.notesMode(), NotesMode::Drafts);
    EXPECT_EQ(w.PostsOrDraftsLabel->text(), "Drafts");
    EXPECT_FALSE(w.draftsList->isHidden());
    w.PostsOrDraftsLabel->setText("Posts");  // a caption is no mode
    // The toggle goes by notesMode(), which is Drafts here. Writing "Posts" into the label
    // therefore does not stop it from switching to Posts.
    w.PostsOrDraftsLabelClick();
    EXPECT_EQ(w.notesMode(), NotesMode::Posts);
    EXPECT_TRUE(w.draftsList->isHidden());
    EXPECT_EQ(changes, 3);
}

// An empty index makes the forum fail to open. The view falls back to "defaults", and the caption
// and label stay those of the scratch pad.
TEST_F(NotesModes, FailedRefreshLeavesTheScratchPad) {
    makeForumFolder(*app, "ForumOne123");
    server.setIndex("");
    f().view.openForumId("ForumOne123");
    f().enterForumMode();
    EXPECT_EQ(f().view.currentForumId(), "defaults");
    EXPECT_EQ(f().tabCaption(f().currWorkTab), "Notes");
    EXPECT_EQ(f().PostsOrDraftsLabel->text(), "Drafts");
}

TEST_F(NotesModes, MarksFollowThePostsList) {
    makeForumFolder(*app, "ForumOne123");
    // Marks are recomputed against the index titles. "hello" matches the post "Hello" regardless
    // of case and gains a '*'. "*gone" matches no post and loses its '*'. "plain" stays as it is.
    spit(app->path("data/forums/ForumOne123/drafts.txt"), "hello\r\n*gone\r\nplain\r\n");
    openForum("ForumOne123", kIndex);
    EXPECT_EQ(entries(f().draftsList), (Entries{"*hello", "gone", "plain"}));
    // Marks reach the file only with the next save.
    EXPECT_EQ(slurp(app->path("data/forums/ForumOne123/drafts.txt")), "hello\r\n*gone\r\nplain\r\n");
}

TEST_F(NotesModes, RightClickOnPostsAlternatesFilteredAndFullLists) {
    openForum("ForumOne123", kIndex);
    f().PostsOrDraftsLabelClick();  // Posts mode
    const Entries all{"Hello", "Match report", "Both"};

    // The loop below starts from this state: filter off and the full list of three.
    rightClickLabel();  // no tag selected: always the full list
    EXPECT_EQ(entries(f().postsList), all);
    EXPECT_FALSE(f().view.forum.filterOn());

    // The chosen tag stays selected through the full loads, so the clicks keep alternating.
    const auto selectSport = [this] {
        // ASSERT_EQ inside this void lambda returns only from the lambda. On failure the test
        // records it and goes on without a selected tag.
        const auto tags = f().tagsList->findItems("sport", Qt::MatchExactly);
        ASSERT_EQ(tags.size(), 1);
        tags[0]->setSelected(true);
    };
    selectSport();
    // Two rounds show that the right click keeps alternating, rather than filtering once and then
    // staying put.
    for (int round = 0; round < 2; ++round) {
        rightClickLabel();
        EXPECT_EQ(entries(f().postsList), (Entries{"Match report", "Both"}));
        EXPECT_TRUE(f().view.forum.filterOn());
        rightClickLabel();
        EXPECT_EQ(entries(f().postsList), all);
        EXPECT_FALSE(f().view.forum.filterOn());
    }

    // On "Drafts" a right click does nothing.
    rightClickLabel();
    // The right click just before this one turned the filter back on, because "sport" is still
    // selected. After switching to Drafts, a further right click leaves the filter on and the
    // filtered two posts in place.
    f().PostsOrDraftsLabelClick();
    ASSERT_EQ(f().PostsOrDraftsLabel->text(), "Drafts");
    rightClickLabel();
    EXPECT_TRUE(f().view.forum.filterOn());
    EXPECT_EQ(entries(f().postsList), (Entries{"Match report", "Both"}));
}

class DraftDeletion : public DraftsWindow {
protected:
    void SetUp() override {
        // The titles in the scratch list get matching RTF files. These are written after entering
        // the scratch pad, under the paths draftPath gives there.
        spit(app->path("data/forums/drafts.txt"), "First\r\nSecond\r\n");
        f().enterScratchPadMode();
        for (const char* title : {"First", "Second"}) spit(f().draftPath(title), rtfWithText(title));
    }
};

TEST_F(DraftDeletion, RightClickDeletesTheSelectedNoteAfterAsking) {
    clickRow(f().draftsList, 0, Qt::LeftButton);
    EXPECT_EQ(f().postTitle->text(), "First");
    EXPECT_EQ(f().currentPost->toPlainText(), "First");

    // Declined: nothing changes. The pointer is over the other entry: it does not matter.
    app->dialogs.answerNext(false);
    // Deletion acts on the note chosen by the earlier left click, "First", not on the row under
    // the pointer. The declined answer leaves both the list and the file untouched.
    clickRow(f().draftsList, 1, Qt::RightButton);
    ASSERT_EQ(app->dialogs.shown.size(), 1u);
    EXPECT_EQ(app->dialogs.shown[0].caption, "Delete an unused draft/note?");
    EXPECT_EQ(app->dialogs.shown[0].text,
              "This is a personal note, \nare you sure you want to delete it?");
    EXPECT_EQ(entries(f().draftsList), (Entries{"First", "Second"}));
    EXPECT_TRUE(fileExists(f().draftPath("First")));

    app->dialogs.answerNext(true);
    clickRow(f().draftsList, 1, Qt::RightButton);
    EXPECT_EQ(entries(f().draftsList), (Entries{"Second"}));
    EXPECT_FALSE(fileExists(f().draftPath("First")));
    EXPECT_TRUE(fileExists(f().draftPath("Second")));
    // On deletion the list file is rewritten without the entry, and the editor that showed the
    // note is emptied.
    EXPECT_EQ(slurp(app->path("data/forums/drafts.txt")), "Second\r\n");
    EXPECT_EQ(f().currentPost->toPlainText(), QString());
}

TEST_F(DraftDeletion, NothingSelectedNothingDeleted) {
    // With no note left-clicked first, a right click neither asks anything nor deletes.
    clickRow(f().draftsList, 0, Qt::RightButton);
    EXPECT_TRUE(app->dialogs.shown.empty());
    EXPECT_EQ(entries(f().draftsList), (Entries{"First", "Second"}));
}

TEST_F(DraftDeletion, ForumDraftsAskTheirOwnQuestionAndPostedOnesNone) {
    makeForumFolder(*app, "ForumOne123");
    spit(app->path("data/forums/ForumOne123/drafts.txt"), "Unused\r\nHello\r\n");
    openForum("ForumOne123", kIndex);
    // "Hello" gets a '*' because the index lists a post of that title. "Unused" matches no post
    // and stays unmarked.
    ASSERT_EQ(entries(f().draftsList), (Entries{"Unused", "*Hello"}));
    for (const char* title : {"Unused", "Hello"}) spit(f().draftPath(title), rtfWithText(title));

    clickRow(f().draftsList, 0, Qt::LeftButton);
    app->dialogs.answerNext(true);
    // An unmarked forum draft gets its own question, different from the one asked for a
    // scratch-pad note.
    clickRow(f().draftsList, 0, Qt::RightButton);
    ASSERT_EQ(app->dialogs.shown.size(), 1u);
    EXPECT_EQ(app->dialogs.shown[0].text,
              "This draft does not look like it was put to use, \nare you sure you want to delete "
              "it?");
    EXPECT_FALSE(fileExists(f().draftPath("Unused")));

    // After "Unused" is removed, "*Hello" moves up to row 0. Its title shows without the '*'.
    clickRow(f().draftsList, 0, Qt::LeftButton);
    EXPECT_EQ(f().postTitle->text(), "Hello");
    clickRow(f().draftsList, 0, Qt::RightButton);
    // The dialog count stays at one: a marked draft is deleted without asking. The list file is
    // left empty.
    EXPECT_EQ(app->dialogs.shown.size(), 1u);  // no question for a posted draft
    EXPECT_TRUE(entries(f().draftsList).empty());
    EXPECT_FALSE(fileExists(f().draftPath("Hello")));
    EXPECT_EQ(slurp(app->path("data/forums/ForumOne123/drafts.txt")), "");
}

}  // namespace
}  // namespace corvada::test
