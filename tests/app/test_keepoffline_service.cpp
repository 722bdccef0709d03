// The window's way of keeping a forum offline with the real keeper, against the reference
// service: the progress window, the summary, and Stop leaving only whole posts behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <variant>

#include "app/backgroundwork.h"
#include "app/posts/keepofflinedialog.h"
#include "appfixture.h"
#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "posts/publishedpost.h"
#include "net/transport.h"
#include "posts/indexflow.h"
#include "posts/offline/keeprequest.h"
#include "posts/postfiles.h"
#include "posts/publishflow.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

using namespace corvada;
using namespace std::chrono_literals;
using corvada::test::FlowService;
using corvada::test::machineId;
using corvada::test::RecordingDialogs;
using corvada::test::whenModalOpens;

namespace {

const std::string kForum = "KeptInTheWindow";
constexpr int kPosts = 8;

// Each test in this suite works against one forum, built once on a shared FlowService with kPosts
// published posts. SetUp clears the downloads before each test, so a test always begins with no
// post kept.
class KeepOfflineWindow : public ::testing::Test {
protected:
    // Runs once for the whole suite. The steps follow a fixed order: check the name and create the
    // forum, store its secrets, have two more members join, publish, then read the index. Each
    // step needs the one before it. An ASSERT failing here only returns from this function.
    static void SetUpTestSuite() {
        corvada::test::guiApp();
        service_ = new FlowService;
        home_ = service_->newProgramFolder();
        NewForum forum{home_, machineId(1), kForum, service_->mint(), 100, 14};
        ASSERT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
        const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 d}"});
        // The stored secrets are what forumPasswordHash reads below; without them the .value()
        // call has nothing to return.
        ASSERT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
        // A forum of one member cannot publish yet: two more join.
        const std::string role = editorRoleHash(forumPasswordHash(home_, kForum).value());
        for (int m = 2; m <= 3; ++m)
            ASSERT_TRUE(std::holds_alternative<join::Joined>(sendJoinRequest(
                {"", kForum, service_->mint(), role, machineId(m), unixTimeText()})));
        // Every post is written to the same draft.rtf and published before the next overwrites it,
        // so each post gets its own numbered text and title.
        for (int n = 0; n < kPosts; ++n) {
            test::spit(home_ + "draft.rtf", "{\\rtf1 Kept post " + std::to_string(n) + "}");
            ASSERT_TRUE(std::holds_alternative<publish::Published>(publishDraft(
                {home_, kForum, machineId(1), home_ + "draft.rtf", "Post " + std::to_string(n), "misc,"})));
        }
        // The content ids come from the index as member 1 fetches it, so they are the same ids the
        // keeper will look up.
        const RefreshOutcome index = fetchForumIndex(home_, kForum, machineId(1));
        ASSERT_TRUE(std::holds_alternative<refresh::Refreshed>(index));
        cids_ = indexContentIds(refreshedIndex(std::get<refresh::Refreshed>(index), home_, kForum));
        ASSERT_EQ(cids_.size(), std::size_t(kPosts));
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    // Deleting every downloaded document makes kept() count only what the current test kept. The
    // Stop test's kept() == downloaded check relies on this.
    void SetUp() override {
        for (const std::string& cid : cids_) deleteFile(downloadedDocumentPath(home_, kForum, cid));
    }

    // The final 2 overrides the configured parallel downloads, as TheRequestComesFromTheSettings
    // shows for keepRequestFor.
    static KeepRequest request() {
        return keepRequestFor(home_, kForum, machineId(1), config(), 2);
    }
    static int kept() {
        int n = 0;
        // fileExists returns a bool, so each post that is present adds exactly 1.
        for (const std::string& cid : cids_) n += fileExists(downloadedDocumentPath(home_, kForum, cid));
        return n;
    }

    RecordingDialogs dialogs;
    static FlowService* service_;
    static std::string home_;
    static std::vector<std::string> cids_;
};

FlowService* KeepOfflineWindow::service_ = nullptr;
std::string KeepOfflineWindow::home_;
std::vector<std::string> KeepOfflineWindow::cids_;

}  // namespace

TEST_F(KeepOfflineWindow, KeepsEveryPostAndSaysSo) {
    QString title;
    std::atomic<bool> seen{false};
    whenModalOpens([&](QWidget* display) {
        title = display->windowTitle();
        seen = true;
    });
    // A few posts can be kept before the display is looked at: the keeper waits to be seen.
    const ForumKeeper seenFirst = [&](const KeepRequest& r, const std::atomic<bool>* cancel,
                                      const std::function<void(const KeepProgress&)>& report) {
        // The keeper waits up to 3000 × 10 ms = 30 s for the display to be seen, so the window's
        // title is read before the run can end.
        for (int i = 0; i < 3000 && !seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return keepForumOffline(r, cancel, report);
    };
    const KeepOutcome outcome = keepForumOfflineWithProgress(nullptr, request(), seenFirst);
    ASSERT_TRUE(std::holds_alternative<keep::Finished>(outcome));
    EXPECT_EQ(std::get<keep::Finished>(outcome).downloaded, kPosts);
    EXPECT_EQ(kept(), kPosts);
    EXPECT_EQ(title, keepOfflineTitle());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // rfind with position 0 tests whether the message starts with this text.
    EXPECT_EQ(dialogs.messages().front().rfind("8 of 8 posts are kept for offline reading.", 0), 0u)
        << dialogs.messages().front();
}

// Each post that finishes waits for the click on Stop, so the run is stopped part way
// whatever the machine's speed; the next run keeps the rest.
TEST_F(KeepOfflineWindow, StopLeavesWholePostsAndTheNextRunContinues) {
    QString stepWhenStopped;
    whenModalOpens([&](QWidget* display) {
        auto* step = display->findChild<QLabel*>(QStringLiteral("progressStep"));
        ASSERT_NE(step, nullptr);
        // The click waits until at least one post is reported kept, meaning the step no longer
        // starts with "0 of". Stop then always lands after a whole post.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return step->text().contains(QStringLiteral(" posts kept")) &&
                   !step->text().startsWith(QStringLiteral("0 of"));
        }, 30000));
        stepWhenStopped = step->text();
        QTest::mouseClick(display->findChild<QPushButton*>(QStringLiteral("progressStop")),
                          Qt::LeftButton);
    });
    const ForumKeeper waitingForStop = [](const KeepRequest& r, const std::atomic<bool>* cancel,
                                          const std::function<void(const KeepProgress&)>& report) {
        // Progress is forwarded first, then the keeper is held. This lets the window show the
        // finished post while the run is paused at a post boundary.
        return keepForumOffline(r, cancel, [&](const KeepProgress& p) {
            report(p);
            // The first report, with nothing done yet, does not block. Otherwise the display would
            // never show a count above zero.
            if (p.done == 0) return;
            const auto until = std::chrono::steady_clock::now() + 30s;
            // The wait ends on Stop or after 30 s, so a missed click cannot hang the test forever.
            while (!cancel->load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(5ms);
        });
    };
    // std::get throws if the outcome is not Finished, which fails the test.
    const auto stopped = std::get<keep::Finished>(keepForumOfflineWithProgress(nullptr, request(), waitingForStop));
    EXPECT_FALSE(stepWhenStopped.isEmpty());
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_GE(stopped.downloaded, 1);
    EXPECT_LT(stopped.downloaded, kPosts);
    EXPECT_EQ(kept(), stopped.downloaded);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages().front().rfind("Stopped. ", 0), 0u) << dialogs.messages().front();

    // With no keeper given, the call uses its default keeper. The earlier run left only whole
    // posts behind, so they all count as already kept.
    const auto resumed = std::get<keep::Finished>(keepForumOfflineWithProgress(nullptr, request()));
    EXPECT_FALSE(resumed.cancelled);
    EXPECT_EQ(resumed.alreadyKept, stopped.downloaded);
    EXPECT_EQ(resumed.downloaded, kPosts - stopped.downloaded);
    EXPECT_EQ(kept(), kPosts);
}
