// The open forum and the joined forums as one source of truth: a background round's posts join
// the open list in place, every count shown agrees after refreshes, reads and "Mark all as
// read", and neither toggling the tag filter nor entering the Forums tab reads index.txt.
#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

#include "app/corvadaMain.h"
#include "app/forums/forumlistdelegate.h"
#include "app/notifier.h"
#include "app/posts/postslistmodel.h"
#include "net/scopedconfig.h"
#include "drafts/notesmode.h"
#include "postsfixture.h"
#include "posts/postfiles.h"
#include "posts/refreshround.h"
#include "service/server.h"
#include "storage/config.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// Counts the openings of one file from here on (any reader, any code path).
class OpenCounter {
public:
    explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << path;
    }
    ~OpenCounter() { close(fd_); }
    int opens() {
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                ++opens_;
        return opens_;
    }

private:
    int fd_;
    int opens_ = 0;
};

int forumListCount(TForm1& f) {
    const QModelIndex entry = f.joinedForumList->indexOf(kForumId);
    return entry.isValid() ? entry.data(corvada::ForumListDelegate::kNewPostsRole).toInt() : -1;
}

int boldRows(TForm1& f) {
    int n = 0;
    const QAbstractItemModel* model = f.postsList->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::FontRole).value<QFont>().bold()) ++n;
    }
    return n;
}

// The count the tab caption shows ("forum (3 new)"), 0 without one.
int captionCount(TForm1& f) {
    const QString caption = f.tabCaption(f.currWorkTab);
    const qsizetype open = caption.lastIndexOf(QLatin1String(" ("));
    return open < 0 ? 0 : caption.mid(open + 2).section(QLatin1Char(' '), 0, 0).toInt();
}

// The count the tray's hint names, 0 without one.
int trayCount(TForm1& f) {
    const QString hint = f.SysTrayIcon->toolTip();
    return hint.contains(QLatin1Char('\n')) ? hint.section(QLatin1Char('\n'), 1).section(QLatin1Char(' '), 0, 0).toInt() : 0;
}

std::string posts(int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i)
        text += indexPost("a" + std::to_string(i), i % 2 ? "odd" : "even", "Post " + std::to_string(i),
                          "QmPost" + std::to_string(i));
    return text;
}

// The window's forum open in Posts mode on a stored index of n posts, all read (the first load).
void openOn(PostsWindow& w, int n) {
    TForm1& f = w.form();
    spit(w.forumPath("index.txt"), "5,0\n" + posts(0, n));
    f.refreshForumList();
    f.setNotesMode(corvada::NotesMode::Posts);
    f.loadIndex(kForumId, "", false);
}

TEST(OpenForum, ABackgroundRoundsPostsJoinTheOpenListWithoutMovingIt) {
    PostsWindow w;
    TForm1& f = w.form();
    openOn(w, 80);
    const int shownRow = 40;
    PostsWindow::select(f.postsList, {shownRow, shownRow + 1});
    f.postsList->setCurrentRow(shownRow, QItemSelectionModel::NoUpdate);
    f.postsListClick();
    f.postsList->scrollToRow(shownRow);
    QCoreApplication::processEvents();
    const int scroll = f.postsList->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    const QString shownTitle = f.currentPostTitleEtc->text();

    // What a round brought: three posts after the 80 held (index.txt as the round left it).
    corvada::ForumRoundResult r{.forumId = kForumId, .error = "", .newPosts = 3, .arrived = 3};
    r.changed = true;
    r.heldPosts = 80;
    r.headerLine = "6,0";
    r.newPostLines = posts(80, 83);
    spit(w.forumPath("index.txt"), "6,0\n" + posts(0, 83));
    f.applyRefreshRound({r});

    std::vector<std::string> expected;
    for (int i = 0; i < 83; ++i) expected.push_back("Post " + std::to_string(i));
    EXPECT_EQ(w.titles(), expected);
    for (int row : {80, 81, 82}) EXPECT_TRUE(w.record(row).isNew) << row;
    EXPECT_FALSE(w.record(79).isNew);
    EXPECT_EQ(f.postsList->currentRow(), shownRow);
    EXPECT_EQ(texts(f.postsList, true), (std::vector<std::string>{"Post 40", "Post 41"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.postsList->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(f.currentPostTitleEtc->text(), shownTitle);
    EXPECT_EQ(f.forumPosts().shownCid(), "QmPost40");
    // What the counts say is what the list shows.
    EXPECT_EQ(forumListCount(f), 3);
    EXPECT_EQ(captionCount(f), 3);
    EXPECT_EQ(boldRows(f), 3);
    EXPECT_TRUE(w.app.dialogs.shown.empty());

    // With the tag filter on, the round's posts that carry the tag are listed at once too.
    PostsWindow::select(f.tagsList, {1});  // odd
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    ASSERT_TRUE(f.view.forum.filterOn());
    r.heldPosts = 83;
    r.headerLine = "7,0";
    r.newPostLines = posts(83, 85);
    f.applyRefreshRound({r});
    EXPECT_EQ(w.titles().back(), "Post 83");
    EXPECT_EQ(forumListCount(f), 5);
    EXPECT_EQ(captionCount(f), 5);
}

// The member did not start a round: what it finds wrong on the way (a passphrase file that
// cannot be read) is no box; its posts are still listed, their titles sealed.
TEST(OpenForum, ARoundsPostsNeverBringABox) {
    PostsWindow w;
    TForm1& f = w.form();
    openOn(w, 2);
    spit(w.forumPath("passw.txt"), "not a sealed passphrase");
    corvada::ForumRoundResult r{.forumId = kForumId, .error = "", .newPosts = 1, .arrived = 1};
    r.changed = true;
    r.heldPosts = 2;
    r.headerLine = "6,0";
    r.newPostLines = posts(2, 3);
    w.app.dialogs.clear();
    f.applyRefreshRound({r});
    EXPECT_TRUE(w.app.dialogs.shown.empty()) << w.app.dialogs.shown.front().text;
    EXPECT_EQ(w.titles().size(), 3u);
    // The member's own refresh still says it.
    f.loadIndex(kForumId, "", false);
    EXPECT_FALSE(w.app.dialogs.shown.empty());
}

TEST(OpenForum, TogglingTheTagFilterReadsNoFile) {
    PostsWindow w;
    TForm1& f = w.form();
    openOn(w, 6);
    OpenCounter index(w.forumPath("index.txt"));
    PostsWindow::select(f.tagsList, {0});  // even
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Post 0", "Post 2", "Post 4"}));
    f.PostsOrDraftsLabelMouseDown(Qt::RightButton);
    EXPECT_EQ(w.titles().size(), 6u);
    EXPECT_EQ(index.opens(), 0);
}

TEST(OpenForum, EnteringTheForumsTabReadsNoIndexAndKeepsTheCounts) {
    PostsWindow w;
    TForm1& f = w.form();
    openOn(w, 4);
    spit(w.forumPath("index.txt"), "5,0\n" + posts(0, 6));
    f.loadIndex(kForumId, "", false);  // two new posts
    f.refreshForumList();
    f.view.forum.setRefreshError("");
    f.applyRefreshRound({corvada::ForumRoundResult{.forumId = kForumId, .failed = true, .error = "The service did not answer"}});
    ASSERT_EQ(forumListCount(f), 2);

    OpenCounter index(w.forumPath("index.txt"));
    OpenCounter seen(w.forumPath("seen.txt"));
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    f.TabSheet2Enter();
    EXPECT_EQ(index.opens(), 0);
    EXPECT_EQ(seen.opens(), 0);
    EXPECT_EQ(forumListCount(f), 2);
    const QModelIndex entry = f.joinedForumList->indexOf(kForumId);
    ASSERT_TRUE(entry.isValid());
    EXPECT_EQ(entry.data(corvada::ForumListDelegate::kRefreshFailedRole).toString(),
              "The service did not answer");
}

// Every place a count shows, after each kind of change, on the reference service.
class CountsOnService : public ForumOpenOnService {
protected:
    void SetUp() override {
        ForumOpenOnService::SetUp();
        f.refreshForumList();
    }
};

// The daily loop from end to end: another member publishes five posts, the background round
// announces them and keeps them, the notification's click shows the first as its document at
// once, and N walks the other four; each post shown is read and every count falls with it.
TEST_F(CountsOnService, FiveNewPostsAreAnnouncedKeptShownAtOnceAndWalkedWithN) {
    const ScopedConfig readWhenShown([](corvada::Config& c) { c.readAfterSeconds = 0; });
    f.waitForPrefetching();
    f.PageControl1->setCurrentWidget(f.TabSheet2);  // the forum is not in view
    const std::vector<std::string> five = {"One", "Two", "Three", "Four", "Five"};
    for (const std::string& title : five) ASSERT_TRUE(publishAsAnotherMember(w, title));
    w.app.dialogs.clear();

    ASSERT_TRUE(f.runRefreshRoundNow());
    f.waitForPrefetching();
    ASSERT_EQ(notes.shown.size(), 1u);
    EXPECT_EQ(notes.shown[0].text, std::string(kForumId) + ": 5 new posts");
    ASSERT_EQ(w.titles(), five);
    for (const auto& post : f.forumPosts().posts())
        EXPECT_TRUE(corvada::fileExists(corvada::downloadedDocumentPath(w.path(""), kForumId, post.cid))) << post.cid;
    EXPECT_EQ(forumListCount(f), 5);

    const auto expectShownWithCount = [&](const std::string& title, int count) {
        EXPECT_EQ(f.notesMode(), corvada::NotesMode::Posts) << title;
        EXPECT_EQ(f.postTitle->text().toStdString(), title);
        // The kept document, not the download's waiting text.
        EXPECT_EQ(f.currentPost->toPlainText().trimmed().toStdString(), title);
        EXPECT_EQ(forumListCount(f), count) << title;
        EXPECT_EQ(captionCount(f), count) << title;
        EXPECT_EQ(boldRows(f), count) << title;
    };
    f.notificationClicked();
    expectShownWithCount("One", 4);
    for (int i = 1; i < 5; ++i) {
        f.postsList->setFocus();
        QTest::keyClick(f.postsList, Qt::Key_N);
        expectShownWithCount(five[std::size_t(i)], 4 - i);
    }
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

TEST_F(CountsOnService, EveryPlaceShowsTheSameCount) {
    struct Step {
        const char* what;
        std::function<void()> run;
        int count;
        int notified;  // the count the step's notification names; -1 for none
    };
    const std::vector<Step> steps = {
        {"background round", [&] {
             ASSERT_TRUE(publishAsAnotherMember(w, "One"));
             ASSERT_TRUE(publishAsAnotherMember(w, "Two"));
             f.PageControl1->setCurrentWidget(f.TabSheet2);  // the forum is not in view
             ASSERT_TRUE(f.runRefreshRoundNow());
         }, 2, 2},
        {"window refresh", [&] {
             ASSERT_TRUE(publishAsAnotherMember(w, "Three"));
             f.RefreshLabelClick();
         }, 3, -1},
        {"a round with nothing new", [&] { ASSERT_TRUE(f.runRefreshRoundNow()); }, 3, -1},
        {"a read", [&] {
             const int row = f.forumPosts().firstNewRow();
             ASSERT_GE(row, 0);
             spit(corvada::downloadedDocumentPath(w.path(""), kForumId, f.forumPosts().at(row).cid),
                  "{\\rtf1 words}");
             const corvada::Config before = corvada::config();
             corvada::Config quick = before;
             quick.readAfterSeconds = 0;
             corvada::setConfig(quick);
             f.postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
             f.postsListClick();
             corvada::setConfig(before);
         }, 2, -1},
        {"mark all as read", [&] { f.postsList->findChild<QAction*>("markAllReadAction")->trigger(); }, 0, -1},
    };
    for (const Step& s : steps) {
        notes.shown.clear();
        s.run();
        EXPECT_EQ(forumListCount(f), s.count) << s.what;
        EXPECT_EQ(captionCount(f), s.count) << s.what;
        EXPECT_EQ(boldRows(f), s.count) << s.what;
        EXPECT_EQ(f.forumPosts().newCount(), s.count) << s.what;
        EXPECT_EQ(trayCount(f), s.count) << s.what;
        EXPECT_EQ(f.joinedForums().totalNewPosts(), s.count) << s.what;
        if (s.notified < 0) {
            EXPECT_TRUE(notes.shown.empty()) << s.what;
        } else {
            ASSERT_EQ(notes.shown.size(), 1u) << s.what;
            EXPECT_EQ(notes.shown[0].text, std::string(kForumId) + ": " + std::to_string(s.notified) + " new posts")
                << s.what;
        }
    }
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

}  // namespace
