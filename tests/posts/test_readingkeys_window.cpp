// Reading by keyboard: next and previous new post, Space paging on through a post, the Menu
// key and Shift+F10 doing what a right click does on every list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/corvadaMain.h"
#include "app/posts/postslistmodel.h"
#include "postsfixture.h"
#include "posts/postfiles.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// A, B read; C, D, E new. C's document is long enough to page through; D's is kept too.
class ReadingKeys : public ::testing::Test {
protected:
    void SetUp() override {
        f.setNotesMode(corvada::NotesMode::Posts);
        const std::string read = "5,0\n" + indexPost("a", "t", "A", "QmA") + indexPost("b", "t", "B", "QmB");
        spit(w.forumPath("index.txt"), read);
        f.loadIndex(kForumId, "", false);
        spit(w.forumPath("index.txt"), read + indexPost("c", "t", "C", "QmC") + indexPost("d", "t", "D", "QmD") +
                                           indexPost("e", "t", "E", "QmE"));
        f.loadIndex(kForumId, "", false);
        std::string lines;
        for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + "\\par ";
        spit(corvada::downloadedDocumentPath(w.path(""), kForumId, "QmC"), "{\\rtf1 " + lines + "}");
        spit(corvada::downloadedDocumentPath(w.path(""), kForumId, "QmD"), "{\\rtf1 short}");
        w.app.dialogs.clear();
    }
    void press(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        to->setFocus();
        QTest::keyClick(to, key, modifiers);
    }
    std::string shown() const { return f.postTitle->text().toStdString(); }

    PostsWindow w;
    TForm1& f = w.form();
};

TEST_F(ReadingKeys, NAndPWalkTheNewPostsInTheOrderShown) {
    press(f.postsList, Qt::Key_N);
    EXPECT_EQ(shown(), "C");
    EXPECT_EQ(f.postsList->selectedRows(), std::vector<int>{2});
    press(f.currentPost, Qt::Key_N);  // from the post being read too
    EXPECT_EQ(shown(), "D");
    press(f.postsList, Qt::Key_N);
    EXPECT_EQ(shown(), "E");
    press(f.postsList, Qt::Key_N);  // none after it: it stays
    EXPECT_EQ(shown(), "E");
    press(f.postsList, Qt::Key_P);
    EXPECT_EQ(shown(), "D");

    // Sorted newest title first (E, D, C, B, A): "next" follows what the list shows.
    f.postsList->sortBy(corvada::PostsListModel::kTitleColumn, Qt::DescendingOrder);
    press(f.postsList, Qt::Key_N);
    EXPECT_EQ(shown(), "C");
    press(f.postsList, Qt::Key_P);
    press(f.postsList, Qt::Key_P);
    EXPECT_EQ(shown(), "E");
    // Not in the title box: there N is a letter.
    press(f.postTitle, Qt::Key_N);
    EXPECT_EQ(shown(), "En");
}

TEST_F(ReadingKeys, SpacePagesThroughThePostThenGoesOnToTheNextNew) {
    press(f.postsList, Qt::Key_N);
    ASSERT_EQ(shown(), "C");
    QScrollBar* bar = f.currentPost->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the document should be longer than the view";
    ASSERT_EQ(bar->value(), 0);
    int pages = 0;
    while (bar->value() < bar->maximum() && pages < 100) {
        const int before = bar->value();
        press(pages % 2 ? f.currentPost : static_cast<QWidget*>(f.postsList), Qt::Key_Space);
        ASSERT_GT(bar->value(), before);
        EXPECT_EQ(shown(), "C");
        ++pages;
    }
    EXPECT_GT(pages, 1);
    press(f.currentPost, Qt::Key_Space);
    EXPECT_EQ(shown(), "D");
    EXPECT_EQ(f.currentPost->toPlainText().trimmed(), "short");
    // In Drafts mode the view is an editor again: Space types.
    f.setNotesMode(corvada::NotesMode::Drafts);
    f.currentPost->setReadOnly(false);
    f.currentPost->clear();
    press(f.currentPost, Qt::Key_Space);
    EXPECT_EQ(f.currentPost->toPlainText(), " ");
}

// The menu that opens while key is pressed on the list, by the names of its actions.
std::vector<std::string> menuOpenedBy(QWidget* list, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    std::vector<std::string> names;
    // The menu runs its own loop: it is read and closed from there.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) names.push_back(a->objectName().toStdString());
        menu->close();
    });
    closer.start(10);
    list->setFocus();
    QTest::keyClick(list, key, modifiers);
    return names;
}

TEST_F(ReadingKeys, MenuKeyAndShiftF10DoWhatARightClickDoesOnEveryList) {
    const std::vector<std::string> postsMenu{"replyAction",         "quoteAction",       "exportForumAction",
                                             "keepForumOfflineAction", "markAllReadAction", "sortPostsAction",
                                             "conversationsAction"};
    f.postsList->setCurrentRow(3, QItemSelectionModel::NoUpdate);  // focused, not yet selected
    EXPECT_EQ(menuOpenedBy(f.postsList, Qt::Key_F10, Qt::ShiftModifier), postsMenu);
    EXPECT_EQ(shown(), "D");  // as a right click, the focused post shows first
    f.postsList->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(menuOpenedBy(f.postsList, Qt::Key_Menu, Qt::NoModifier), postsMenu);
    EXPECT_EQ(shown(), "B");

    // Tags: a tag made here is removed, one of the forum's stays.
    for (const char* tag : {"fresh", "newer"}) {
        f.newTag->setText(QString::fromLatin1(tag));
        f.newTagBtnClick();
    }
    const auto tags = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < f.tagsList->count(); ++i) out.push_back(f.tagsList->item(i)->text().toStdString());
        return out;
    };
    ASSERT_EQ(tags(), (std::vector<std::string>{"fresh", "newer", "t"}));
    const auto focusTag = [&](const char* tag) {
        f.tagsList->setCurrentItem(f.tagsList->findItems(QString::fromLatin1(tag), Qt::MatchExactly).value(0));
    };
    focusTag("fresh");
    press(f.tagsList, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(tags(), (std::vector<std::string>{"newer", "t"}));
    focusTag("newer");
    press(f.tagsList, Qt::Key_Menu);
    EXPECT_EQ(tags(), std::vector<std::string>{"t"});
    focusTag("t");
    press(f.tagsList, Qt::Key_Menu);
    EXPECT_EQ(tags(), std::vector<std::string>{"t"});

    // Drafts: the selected draft is deleted after the same question.
    f.enterScratchPadMode();
    f.setNotesMode(corvada::NotesMode::Drafts);
    f.draftsList->clear();
    f.draftsList->addItems({"First", "Second"});
    for (const char* title : {"First", "Second"}) spit(f.draftPath(title), "{\\rtf1 note}");
    f.draftsList->setCurrentRow(0);
    w.app.dialogs.answerNext(true);
    press(f.draftsList, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(w.app.dialogs.shown.size(), 1u);
    EXPECT_EQ(w.app.dialogs.shown[0].caption, "Delete an unused draft/note?");
    EXPECT_EQ(f.draftsList->count(), 1);
    EXPECT_FALSE(corvada::fileExists(f.draftPath("First")));
    f.draftsList->setCurrentRow(0);
    w.app.dialogs.answerNext(true);
    press(f.draftsList, Qt::Key_Menu);
    EXPECT_EQ(f.draftsList->count(), 0);
}

}  // namespace
