// What is new since the member last looked: bold rows, the counts in the tab caption and the
// forum list, opening a post and "Mark all as read", the first load after joining, one's own
// post, and another member's post arriving through a refresh's tail on the reference service.
#include <gtest/gtest.h>

#include <QAction>
#include <QFont>
#include <QTest>

#include "app/corvadaMain.h"
#include "app/forums/forumlistdelegate.h"
#include "app/posts/postslistmodel.h"
#include "postsfixture.h"
#include "posts/postfiles.h"
#include "storage/config.h"
#include "drafts/draftnames.h"
#include "posts/publishflow.h"
#include "service/server.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

using namespace corvada::test;
using corvada::PostsListModel;

namespace {

struct RowState {
    std::string title;
    bool isNew;
};

std::vector<RowState> rows(TForm1& f) {
    std::vector<RowState> out;
    const QAbstractItemModel* model = f.postsList->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const bool isNew = index.data(PostsListModel::kNewRole).toBool();
        // Bold and the screen reader's text say the same as the role.
        EXPECT_EQ(index.data(Qt::FontRole).value<QFont>().bold(), isNew) << row;
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString().endsWith(", new"), isNew) << row;
        out.push_back({index.data().toString().toStdString(), isNew});
    }
    return out;
}

std::vector<std::string> newTitles(TForm1& f) {
    std::vector<std::string> out;
    for (const RowState& r : rows(f))
        if (r.isNew) out.push_back(r.title);
    return out;
}

int forumListCount(TForm1& f) {
    const QModelIndex entry = f.joinedForumList->indexOf(kForumId);
    return entry.isValid() ? entry.data(corvada::ForumListDelegate::kNewPostsRole).toInt() : -1;
}

QAction* markAllRead(TForm1& f) { return f.postsList->findChild<QAction*>("markAllReadAction"); }

TEST(NewPosts, FirstLoadReadsAllLaterPostsAreNewUntilOpenedOrAllMarkedRead) {
    PostsWindow w;
    TForm1& f = w.form();
    f.setNotesMode(corvada::NotesMode::Posts);
    const std::string first = "5,0\n" + indexPost("a", "t", "Old one", "QmOld1") +
                              indexPost("b", "t", "Old two", "QmOld2");
    spit(w.forumPath("index.txt"), first);
    f.loadIndex(kForumId, "", false);
    EXPECT_TRUE(newTitles(f).empty());  // no wall of old posts after joining
    EXPECT_EQ(f.tabCaption(f.currWorkTab), kForumId);

    spit(w.forumPath("index.txt"), first + indexPost("c", "t", "Fresh", "QmNew1") +
                                       indexPost("d", "t", "Fresher", "QmNew2"));
    f.refreshForumList();
    EXPECT_EQ(forumListCount(f), 2);
    f.loadIndex(kForumId, "", false);
    EXPECT_EQ(newTitles(f), (std::vector<std::string>{"Fresh", "Fresher"}));
    EXPECT_EQ(f.tabCaption(f.currWorkTab), QString(kForumId) + " (2 new)");

    // Highlighting a post that is not kept shows a note in its place: it is not read.
    f.postsList->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    f.postsListClick();
    EXPECT_EQ(newTitles(f), (std::vector<std::string>{"Fresh", "Fresher"}));
    // Shown as its document, it is read once it has stayed in view, and that is remembered
    // beyond this load; moving on before then leaves a post new.
    corvada::Config quick = corvada::config();
    quick.readAfterSeconds = 1;
    corvada::setConfig(quick);
    spit(corvada::downloadedDocumentPath(w.path(""), kForumId, "QmNew1"), "{\\rtf1 fresh words}");
    spit(corvada::downloadedDocumentPath(w.path(""), kForumId, "QmNew2"), "{\\rtf1 fresher words}");
    f.postsList->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
    f.postsListClick();
    f.postsList->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    f.postsListClick();
    EXPECT_EQ(newTitles(f), (std::vector<std::string>{"Fresh", "Fresher"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return newTitles(f).size() == 1; }, 5000));
    EXPECT_EQ(newTitles(f), std::vector<std::string>{"Fresher"});
    EXPECT_EQ(f.tabCaption(f.currWorkTab), QString(kForumId) + " (1 new)");
    EXPECT_EQ(forumListCount(f), 1);
    f.loadIndex(kForumId, "", false);
    EXPECT_EQ(newTitles(f), std::vector<std::string>{"Fresher"});

    ASSERT_NE(markAllRead(f), nullptr);
    EXPECT_EQ(markAllRead(f)->text(), "Mark all as read");
    EXPECT_EQ(markAllRead(f)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    markAllRead(f)->trigger();
    EXPECT_TRUE(newTitles(f).empty());
    EXPECT_EQ(f.tabCaption(f.currWorkTab), kForumId);
    EXPECT_EQ(forumListCount(f), 0);
    f.refreshForumList();
    EXPECT_EQ(forumListCount(f), 0);
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

// Another member publishes into the forum: the window's refresh asks for the tail only, appends
// the post as new and keeps the post in view and its marks; one's own post is never new.
TEST(NewPosts, AnotherMembersPostArrivesNewThroughARefreshOwnPostsDoNot) {
    ForumService svc;
    PostsWindow w(svc.urls());
    svc.registerForum(w.form().session().uhash);
    TForm1& f = w.form();
    f.setNotesMode(corvada::NotesMode::Posts);
    f.RefreshLabelClick();

    publishFromTheWindow(w, "Mine");
    ASSERT_EQ(w.titles(), std::vector<std::string>{"Mine"});
    EXPECT_TRUE(newTitles(f).empty());
    f.setPostIgnored(0, true);

    // The other member publishes from a computer of their own.
    ASSERT_TRUE(publishAsAnotherMember(w, "Theirs"));

    w.app.dialogs.clear();
    f.RefreshLabelClick();
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Mine", "Theirs"}));
    EXPECT_EQ(newTitles(f), std::vector<std::string>{"Theirs"});
    EXPECT_TRUE(w.record(0).ignored);  // the refresh kept the mark
    EXPECT_EQ(f.postsList->currentRow(), 0);  // the post in view stays in view
}

}  // namespace
