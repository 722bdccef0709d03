// Where an opened forum lands: Posts mode with the first new post selected and shown, else the
// post read last, else the newest; the drafts and their tip one click away.
#include <gtest/gtest.h>

#include "app/corvadaMain.h"
#include "postsfixture.h"
#include "posts/postfiles.h"
#include "storage/config.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// Opens the window's forum from the forum list, as a double click there does.
void openFromTheList(TForm1& f) {
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    f.refreshForumList();
    ASSERT_TRUE(f.joinedForumList->selectForum(kForumId));
    f.joinedForumListDblClick();
    f.waitForOpeningRefresh();
}

// The mode, the focused row and the title of the post the caption shows.
struct Landed {
    corvada::NotesMode mode;
    int row;
    QString caption;
};

Landed landed(TForm1& f) { return {f.notesMode(), f.postsList->currentRow(), f.currentPostTitleEtc->text()}; }

TEST(Landing, FirstNewPostElseTheLastReadElseTheNewestInPostsMode) {
    PostsWindow w;  // the service is a closed port: the forum opens on what is kept
    TForm1& f = w.form();
    corvada::Config now = corvada::config();
    now.readAfterSeconds = 0;  // shown as its document is read
    corvada::setConfig(now);
    const std::string three = "5,0\n" + indexPost("a", "t", "One", "QmOne1") +
                              indexPost("b", "t", "Two", "QmTwo2") + indexPost("c", "t", "Three", "QmThree3");
    spit(w.forumPath("index.txt"), three);

    // Nothing new after joining and nothing read yet: the newest post.
    openFromTheList(f);
    Landed at = landed(f);
    EXPECT_EQ(at.mode, corvada::NotesMode::Posts);
    EXPECT_EQ(at.row, 2);
    EXPECT_TRUE(at.caption.startsWith("Three")) << at.caption.toStdString();
    EXPECT_TRUE(f.postsList->isRowSelected(2));

    // The post read last is where the next opening lands, from its file.
    spit(corvada::downloadedDocumentPath(w.path(""), kForumId, "QmTwo2"), "{\\rtf1 second words}");
    f.postsList->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    f.postsListClick();
    openFromTheList(f);
    at = landed(f);
    EXPECT_EQ(at.row, 1);
    EXPECT_EQ(f.currentPost->toPlainText().trimmed(), "second words");

    // New posts come first.
    spit(w.forumPath("index.txt"), three + indexPost("d", "t", "Four", "QmFour4") + indexPost("e", "t", "Five", "QmFive5"));
    openFromTheList(f);
    at = landed(f);
    EXPECT_EQ(at.mode, corvada::NotesMode::Posts);
    EXPECT_EQ(at.row, 3);
    EXPECT_TRUE(at.caption.startsWith("Four")) << at.caption.toStdString();

    // The drafts, with their tip, are one click away.
    f.PostsOrDraftsLabelClick();
    EXPECT_EQ(f.notesMode(), corvada::NotesMode::Drafts);
    EXPECT_FALSE(f.currentPost->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

}  // namespace
