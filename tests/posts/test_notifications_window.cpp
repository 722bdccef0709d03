// Background refresh rounds against the reference service: another member's post gives one
// notification naming the forum and its count and updates the forum list; one's own post gives
// none; a forum whose service is gone is marked quietly; RefreshMinutes=0 schedules nothing.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/backgroundwork.h"
#include "app/corvadaMain.h"
#include "app/forums/forumlistdelegate.h"
#include "app/notifier.h"
#include "drafts/draftnames.h"
#include "posts/publishedpost.h"
#include "posts/refreshround.h"
#include "posts/replytag.h"
#include "postsfixture.h"
#include "service/server.h"
#include "storage/textfile.h"

using namespace corvada::test;
using corvada::ForumListDelegate;

namespace {

QModelIndex forumItem(TForm1& f) { return f.joinedForumList->indexOf(kForumId); }

// The window with its forum open on the reference service and its notifications recorded; the
// first load has read everything so far.
class NotificationsOnService : public ForumOpenOnService {};

TEST_F(NotificationsOnService, AnotherMembersPostIsAnnouncedOnceOwnPostsAreNot) {
    // One's own publication is read already: the round finds nothing to announce.
    publishFromTheWindow(w, "Mine");
    ASSERT_EQ(w.titles(), std::vector<std::string>{"Mine"});
    f.PageControl1->setCurrentWidget(f.TabSheet2);  // the forum is not in view
    f.refreshForumList();
    ASSERT_TRUE(f.runRefreshRoundNow());
    EXPECT_TRUE(notes.shown.empty());

    ASSERT_TRUE(publishAsAnotherMember(w, "Theirs"));
    w.app.dialogs.clear();
    ASSERT_TRUE(f.runRefreshRoundNow());
    ASSERT_EQ(notes.shown.size(), 1u);
    EXPECT_EQ(notes.shown[0].text, std::string(kForumId) + ": 1 new post");
    ASSERT_TRUE(forumItem(f).isValid());
    EXPECT_EQ(forumItem(f).data(ForumListDelegate::kNewPostsRole).toInt(), 1);
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    // The open forum's list holds the post already, new.
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Mine", "Theirs"}));
    EXPECT_EQ(f.forumPosts().firstNewRow(), 1);

    // A round that brings nothing more says nothing more.
    ASSERT_TRUE(f.runRefreshRoundNow());
    EXPECT_EQ(notes.shown.size(), 1u);

    // Clicking the notification opens the forum in Posts mode with the new post listed, still
    // new, selected and shown.
    f.notificationClicked();
    EXPECT_EQ(f.view.currentForumId(), kForumId);
    EXPECT_EQ(f.notesMode(), corvada::NotesMode::Posts);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Mine", "Theirs"}));
    EXPECT_EQ(f.forumPosts().firstNewRow(), 1);
    EXPECT_EQ(f.postsList->currentRow(), 1);
    EXPECT_TRUE(f.currentPostTitleEtc->text().startsWith("Theirs")) << f.currentPostTitleEtc->text().toStdString();
}

// The round's work, as the background refresher runs it: replies to the member's own post are
// counted apart from the other arrivals and named.
TEST_F(NotificationsOnService, RepliesToOwnPostsAreCountedApartAndNamed) {
    publishFromTheWindow(w, "Mine");
    ASSERT_EQ(w.titles(), std::vector<std::string>{"Mine"});
    const std::string mine = w.record(0).cid;
    ASSERT_TRUE(publishAsAnotherMember(w, "Re: Mine", corvada::replyTagText({"news"}, mine)));
    ASSERT_TRUE(publishAsAnotherMember(w, "Elsewhere"));
    ASSERT_TRUE(publishAsAnotherMember(w, "Re: Mine again", corvada::replyTagText({}, mine)));
    const std::string& home = f.session().programFolder;
    std::vector<corvada::ForumRoundResult> round = corvada::refreshForums(home, f.session().uhash, {kForumId});
    ASSERT_EQ(round.size(), 1u);
    EXPECT_EQ(round[0].arrived, 3);
    ASSERT_EQ(round[0].ownReplies.size(), 1u);
    EXPECT_EQ(round[0].ownReplies[0].postCid, mine);
    EXPECT_EQ(round[0].ownReplies[0].replies, 2);
    EXPECT_EQ(corvada::ownRepliesText(round), "2 replies to your post ‘Mine’");
    const std::string firstReply = round[0].ownReplies[0].firstReplyCid;
    const std::vector<std::string> cids = corvada::indexContentIds(slurp(w.forumPath("index.txt")));
    ASSERT_EQ(cids.size(), 4u);
    EXPECT_EQ(firstReply, cids[1]);

    // The next round names only what it brought.
    ASSERT_TRUE(publishAsAnotherMember(w, "Re: Mine once more", corvada::replyTagText({}, mine)));
    round = corvada::refreshForums(home, f.session().uhash, {kForumId});
    EXPECT_EQ(corvada::ownRepliesText(round), "1 reply to your post ‘Mine’");
    round = corvada::refreshForums(home, f.session().uhash, {kForumId});
    EXPECT_EQ(corvada::ownRepliesText(round), "");
}

// A reply to the member's own post is named in the round's one notification, above the plain
// count; its click shows that reply, not the forum's first new post.
TEST_F(NotificationsOnService, AReplyToOwnPostIsNamedAndItsClickShowsIt) {
    publishFromTheWindow(w, "Mine");
    ASSERT_EQ(w.titles(), std::vector<std::string>{"Mine"});
    const std::string mine = w.record(0).cid;
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    ASSERT_TRUE(publishAsAnotherMember(w, "Elsewhere"));
    ASSERT_TRUE(publishAsAnotherMember(w, "Re: Mine", corvada::replyTagText({"news"}, mine)));
    ASSERT_TRUE(f.runRefreshRoundNow());
    ASSERT_EQ(notes.shown.size(), 1u);
    EXPECT_EQ(notes.shown[0].text, "1 reply to your post ‘Mine’\n" + std::string(kForumId) + ": 2 new posts");

    f.notificationClicked();
    EXPECT_EQ(f.notesMode(), corvada::NotesMode::Posts);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"Mine", "Elsewhere", "Re: Mine"}));
    EXPECT_EQ(f.forumPosts().firstNewRow(), 1);
    EXPECT_EQ(f.postsList->currentRow(), 2);
    EXPECT_TRUE(f.currentPostTitleEtc->text().startsWith("Re: Mine")) << f.currentPostTitleEtc->text().toStdString();

    // A later round without replies names none.
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    ASSERT_TRUE(publishAsAnotherMember(w, "Plain"));
    ASSERT_TRUE(f.runRefreshRoundNow());
    ASSERT_EQ(notes.shown.size(), 2u);
    EXPECT_EQ(notes.shown[1].text, std::string(kForumId) + ": 1 new post");
}

TEST_F(NotificationsOnService, NoneForAForumTheActiveWindowShows) {
    f.activateWindow();
    if (!f.isActiveWindow()) GTEST_SKIP() << "this platform activates no window";
    ASSERT_TRUE(publishAsAnotherMember(w, "Theirs"));
    ASSERT_TRUE(f.runRefreshRoundNow());
    EXPECT_TRUE(notes.shown.empty());
}

TEST_F(NotificationsOnService, AForumThatCannotBeRefreshedIsMarkedQuietly) {
    const std::string indexBefore = slurp(w.forumPath("index.txt"));
    svc.service->stop();
    w.app.dialogs.clear();
    f.refreshForumList();
    ASSERT_TRUE(f.runRefreshRoundNow());
    EXPECT_TRUE(w.app.dialogs.shown.empty());
    EXPECT_TRUE(notes.shown.empty());
    ASSERT_TRUE(forumItem(f).isValid());
    EXPECT_FALSE(forumItem(f).data(ForumListDelegate::kRefreshFailedRole).toString().isEmpty());
    EXPECT_TRUE(forumItem(f).data(Qt::ToolTipRole).toString().startsWith("Could not refresh this forum"));
    EXPECT_EQ(slurp(w.forumPath("index.txt")), indexBefore);
    // The mark outlives a rebuild of the list.
    f.refreshForumList();
    EXPECT_FALSE(forumItem(f).data(ForumListDelegate::kRefreshFailedRole).toString().isEmpty());
}

TEST(Notifications, NoRoundWhileLongWorkWithAProgressWindowRuns) {
    PostsWindow w;
    TForm1& f = w.form();
    std::atomic<bool> tried{false};
    bool started = true;
    QTimer::singleShot(0, &f, [&] {
        started = f.runRefreshRoundNow();
        tried = true;
    });
    corvada::BackgroundWork busy;
    busy.run = [&] {
        while (!tried) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    corvada::runInBackground(&f, "Busy", busy);
    EXPECT_TRUE(tried);
    EXPECT_FALSE(started);
    EXPECT_TRUE(f.runRefreshRoundNow());  // once it ended, rounds run again
}

TEST(Notifications, RefreshMinutesDecidesWhetherRoundsAreScheduled) {
    for (const auto& [value, scheduled] :
         std::vector<std::pair<std::string, bool>>{{"", true}, {"0", false}, {"5", true}, {"x", true}}) {
        AppFixture app(value.empty() ? makeIni() : makeIni({{"NETWORK", "RefreshMinutes", value}}));
        app.start();
        EXPECT_EQ(app.main().backgroundRefreshScheduled(), scheduled) << value;
    }
}

}  // namespace
