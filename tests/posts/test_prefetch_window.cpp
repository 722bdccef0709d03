// New posts kept before the click, against the reference service and its gateway: after a
// background round they are kept, so the notification's click and a click on the next one show
// them at once; a click on a post not kept downloads it; the day's budget and PrefetchMB=0 hold
// it back; quitting ends the downloads under way.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <ctime>
#include <memory>

#include "app/corvadaMain.h"
#include "app/notifier.h"
#include "net/scopedconfig.h"
#include "postsfixture.h"
#include "posts/offline/prefetch.h"
#include "posts/postfiles.h"
#include "service/server.h"
#include "support/slowserver.h"
#include "storage/textfile.h"

using namespace corvada::test;

namespace {

// The window on the reference service, its forum loaded once (everything so far read), and
// two posts by another member published since: new to the member, not kept.
class Prefetch : public ForumOpenOnService {
protected:
    void SetUp() override {
        ForumOpenOnService::SetUp();
        f.waitForPrefetching();
        f.PageControl1->setCurrentWidget(f.TabSheet2);  // the forum is not in view
        ASSERT_TRUE(publishAsAnotherMember(w, "First of theirs"));
        ASSERT_TRUE(publishAsAnotherMember(w, "Second of theirs"));
        w.app.dialogs.clear();
    }

    // The content ids of the stored index's posts, in order.
    std::vector<std::string> cids() const {
        f.loadIndex(kForumId, "", false);
        std::vector<std::string> out;
        for (const auto& post : f.forumPosts().posts()) out.push_back(post.cid);
        return out;
    }
    bool kept(const std::string& cid) const {
        return corvada::fileExists(corvada::downloadedDocumentPath(w.path(""), kForumId, cid));
    }
    QString shown() const { return f.currentPost->toPlainText().trimmed(); }
};

TEST_F(Prefetch, ABackgroundRoundKeepsTheNewPostsAndAClickShowsThemAtOnce) {
    ASSERT_TRUE(f.runRefreshRoundNow());
    f.waitForPrefetching();
    ASSERT_EQ(notes.shown.size(), 1u);
    const std::vector<std::string> posts = cids();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_TRUE(kept(posts[0]));
    EXPECT_TRUE(kept(posts[1]));

    // The notification's click shows the first new post as its document, with no wait.
    f.notificationClicked();
    EXPECT_EQ(f.notesMode(), corvada::NotesMode::Posts);
    EXPECT_EQ(f.postsList->currentRow(), 0);
    EXPECT_EQ(shown(), "First of theirs");
    // One click on the next shows it at once too.
    f.postsList->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    f.postsListClick();
    EXPECT_EQ(shown(), "Second of theirs");
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

TEST_F(Prefetch, OffItKeepsNothingAndOneClickDownloadsThePostAndShowsIt) {
    const ScopedConfig off([](corvada::Config& c) { c.prefetchMB = 0; });
    ASSERT_TRUE(f.runRefreshRoundNow());
    f.waitForPrefetching();
    const std::vector<std::string> posts = cids();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_FALSE(kept(posts[0]));
    EXPECT_FALSE(kept(posts[1]));

    f.PageControl1->setCurrentWidget(f.currWorkTab);
    f.postsList->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    f.postsListClick();  // a single click, no double click
    EXPECT_EQ(shown(), "Please wait... downloading from IPFS");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == "Second of theirs"; }, 20000)) << shown().toStdString();
    EXPECT_TRUE(kept(posts[1]));
    EXPECT_FALSE(kept(posts[0]));
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

TEST_F(Prefetch, TheBudgetStopsIt) {
    {
        const ScopedConfig off([](corvada::Config& c) { c.prefetchMB = 0; });
        ASSERT_TRUE(f.runRefreshRoundNow());  // the index lists the two posts
    }
    // A run starts no post once its bytes are spent: here after the first.
    corvada::PrefetchRequest request;
    request.programFolder = w.path("");
    request.uhash = f.session().uhash;
    request.gateways = {svc.service->gatewayPrefix()};
    request.parallel = 1;
    request.budgetBytes = 1;
    (void)cids();  // the window's load has seen the index: both posts are new
    std::vector<corvada::PrefetchItem> items;
    for (corvada::TMyRec& post : corvada::newPostsNotKept(w.path(""), kForumId)) items.push_back({kForumId, post});
    ASSERT_EQ(items.size(), 2u);
    const corvada::PrefetchResult result = corvada::prefetchPosts(request, items);
    EXPECT_EQ(result.kept, 1);
    EXPECT_TRUE(result.budgetReached);
    EXPECT_TRUE(kept(items[0].post.cid));
    EXPECT_FALSE(kept(items[1].post.cid));
    EXPECT_EQ(corvada::newPostsNotKept(w.path(""), kForumId).size(), 1u);

    // The window's rounds count the day's bytes: with PrefetchMB spent today, nothing more.
    const long long today = corvada::prefetchDay(std::time(nullptr));
    corvada::addPrefetched(w.path(""), today, 1024 * 1024);
    EXPECT_EQ(corvada::prefetchedOn(w.path(""), today), 1024 * 1024);
    EXPECT_EQ(corvada::prefetchedOn(w.path(""), today - 1), 0);
    const ScopedConfig oneMB([](corvada::Config& c) { c.prefetchMB = 1; });
    ASSERT_TRUE(f.runRefreshRoundNow());
    f.waitForPrefetching();
    EXPECT_FALSE(kept(items[1].post.cid));
    // The count is of one day only: the next day, the same budget keeps it.
    spit(w.path("data/prefetch.txt"), std::to_string(today - 1) + " 1048576\n");
    ASSERT_TRUE(f.runRefreshRoundNow());
    f.waitForPrefetching();
    EXPECT_TRUE(kept(items[1].post.cid));
    EXPECT_TRUE(w.app.dialogs.shown.empty());
}

// A gateway that answers and then sends nothing: the window ends at once all the same.
TEST(PrefetchQuit, QuittingEndsTheDownloadsUnderWayAtOnce) {
    ForumService svc;
    SlowServer stalling({std::string(40000, 'c'), true, 100});
    PostsWindow::Urls urls = svc.urls();
    urls.gateway = stalling.url("/ipfs/");
    auto w = std::make_unique<PostsWindow>(urls);
    TForm1& f = w->form();
    svc.registerForum(f.session().uhash);
    f.setNotesMode(corvada::NotesMode::Posts);
    f.RefreshLabelClick();
    ASSERT_TRUE(publishAsAnotherMember(*w, "Stuck"));
    ASSERT_TRUE(f.runRefreshRoundNow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalling.connections() > 0; }, 20000));
    // Unstopped, the download would wait for the gateway's pace floor (20 s).
    QElapsedTimer clock;
    clock.start();
    w.reset();  // what quitting does once the event loop has returned
    EXPECT_LT(clock.elapsed(), 5000);
}

}  // namespace
