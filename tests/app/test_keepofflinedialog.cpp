// "Keep this forum for offline reading" behind its progress window, with a scripted keeper: the
// window shows posts and bytes, Stop reaches the keeper, and the summary says what happened.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/backgroundwork.h"
#include "app/posts/keepofflinedialog.h"
#include "appfixture.h"
#include "posts/offline/keeprequest.h"

using namespace corvada;
using namespace std::chrono_literals;
using corvada::test::guiApp;
using corvada::test::RecordingDialogs;
using corvada::test::whenModalOpens;

namespace {

// The upper bound, in milliseconds, for every wait in this file.
constexpr int kLongMs = 30000;

// Polls done every 5 ms and returns false once kLongMs has passed. Since done runs on every pass,
// StopEndsTheRun uses it to send a progress report on each poll.
bool waitOnWorker(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A missing label yields "(missing)", so the failing expectation shows that text instead of
// dereferencing null.
QString textOf(QWidget* display, const char* name) {
    auto* label = display->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(missing)");
}

// Each keeper in this file is scripted and ignores the request's gateway. The request only has to
// arrive intact, which ShowsPostsAndBytesThenTheSummary checks through forumId and ignoredCids.
KeepRequest sampleRequest() {
    KeepRequest r;
    r.programFolder = "/tmp/nowhere/";
    r.forumId = "OfflineForum123";
    r.uhash = std::string(32, 'a');
    r.gateways = {"http://127.0.0.1:1/ipfs/"};
    r.ignoredCids = {"bafyignored"};
    return r;
}

class KeepOfflineDialog : public ::testing::Test {
protected:
    // The saved timing is restored in TearDown, so the 20 ms refresh applies only to this
    // fixture's tests.
    void SetUp() override {
        guiApp();
        saved_ = backgroundTiming();
        backgroundTiming().refreshEvery = 20ms;
    }
    void TearDown() override { backgroundTiming() = saved_; }
    RecordingDialogs dialogs;

private:
    BackgroundTiming saved_;
};

}  // namespace

TEST_F(KeepOfflineDialog, ShowsPostsAndBytesThenTheSummary) {
    std::atomic<bool> seen{false};
    QString step, detail;
    int barValue = -1;
    whenModalOpens([&](QWidget* display) {
        auto* bar = display->findChild<QProgressBar*>(QStringLiteral("progressBar"));
        ASSERT_NE(bar, nullptr);
        // report({2, 5, 2048}) must appear as 2/5 of a 1000-step bar, that is 400.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() == 1000 && bar->value() == 400; },
                                    kLongMs));
        step = textOf(display, "progressStep");
        detail = textOf(display, "progressDetail");
        barValue = bar->value();
        seen = true;
    });
    KeepRequest received;
    const KeepOutcome outcome = keepForumOfflineWithProgress(
        nullptr, sampleRequest(),
        [&](const KeepRequest& request, const std::atomic<bool>*, const std::function<void(const KeepProgress&)>& report) {
            received = request;
            report({2, 5, 2048});
            // The keeper holds the run open until the display callback has read its widgets. The
            // values are therefore read while the run is still live.
            EXPECT_TRUE(waitOnWorker([&] { return seen.load(); }));
            keep::Finished f;
            f.total = 5;
            f.alreadyKept = 1;
            f.downloaded = 3;
            f.ignored = 2;
            f.bytes = 4096;
            // Each failure carries a content id, a title and a reason. The summary shows them as
            // "title [id]: reason".
            f.failed = {{"bafyfailed", "Seed swap in Kochi", "502 Bad Gateway from every gateway"}};
            return KeepOutcome{f};
        });
    EXPECT_TRUE(seen);
    EXPECT_EQ(step, QStringLiteral("2 of 5 posts kept"));
    EXPECT_TRUE(detail.endsWith(QStringLiteral(" downloaded"))) << detail.toStdString();
    EXPECT_EQ(barValue, 400);
    EXPECT_EQ(received.forumId, "OfflineForum123");
    EXPECT_EQ(received.ignoredCids, std::set<std::string>{"bafyignored"});
    ASSERT_TRUE(std::holds_alternative<keep::Finished>(outcome));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const std::string summary = dialogs.messages().front();
    // The expected "4 of 7" matches alreadyKept 1 plus downloaded 3 against total 5 plus ignored
    // 2.
    for (const char* part : {"4 of 7 posts are kept for offline reading, 2 skipped for an ignore mark.",
                             "Downloaded now: 3", "Already there: 1", "Not kept (1)",
                             "Seed swap in Kochi [bafyfailed]: 502 Bad Gateway from every gateway"})
        EXPECT_NE(summary.find(part), std::string::npos) << part << " in\n" << summary;
    // The run was not cancelled, so the summary must not mention stopping.
    EXPECT_EQ(summary.find("Stopped"), std::string::npos);
}

// A full disk fails every post the same way, each naming its own file: the summary says it once
// with the count and what to do, and posts that failed for one other cause share a line.
TEST_F(KeepOfflineDialog, FailuresOfOneCauseAreToldOnceWithTheirCount) {
    keep::Finished f;
    f.total = 50;
    f.alreadyKept = 4;
    // 42 failures share the full-disk cause, each naming its own file and setting the fourth field
    // to true. Together with the 3 entries for 404 and the lone one, that gives the "Not kept
    // (46)" expected below.
    for (int i = 0; i < 42; ++i) {
        const std::string cid = "Qm" + std::to_string(1000 + i);
        f.failed.push_back({cid, "Post " + std::to_string(i),
                            "Cannot write file \"/home/m/.corvada/data/forums/F/downloaded/" + cid +
                                ".rtf.part\": No space left on device",
                            true});
    }
    for (int i = 0; i < 3; ++i)
        f.failed.push_back({"bafy" + std::to_string(i), "Gone " + std::to_string(i), "Unexpected response status code: 404"});
    f.failed.push_back({"bafylone", "Lone post", "The download was cancelled"});
    (void)keepForumOfflineWithProgress(nullptr, sampleRequest(),
                                       [&](const KeepRequest&, const std::atomic<bool>*,
                                           const std::function<void(const KeepProgress&)>&) { return KeepOutcome{f}; });
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const std::string summary = dialogs.messages().front();
    // Restarting the search at at + 1 counts every occurrence, overlapping ones included.
    auto occurrences = [&](const std::string& part) {
        int n = 0;
        for (std::size_t at = summary.find(part); at != std::string::npos; at = summary.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("No space left on device"), 1) << summary;
    EXPECT_EQ(occurrences("42 posts could not be written on this computer. The first failed with: Cannot write file "
                          "\"/home/m/.corvada/data/forums/F/downloaded/Qm1000.rtf.part\": No space left on device"),
              1)
        << summary;
    EXPECT_EQ(occurrences("Make room on the disk"), 1) << summary;
    EXPECT_EQ(occurrences("3 posts: Unexpected response status code: 404"), 1) << summary;
    EXPECT_EQ(occurrences("Lone post [bafylone]: The download was cancelled"), 1) << summary;
    EXPECT_EQ(occurrences("Not kept (46):"), 1) << summary;
    // With 46 failures the summary must still stay under 16 lines, which only works if failures of
    // one cause share a line.
    EXPECT_LT(std::count(summary.begin(), summary.end(), '\n'), 16) << summary;
}

// Stop sets the keeper's flag; the keeper ends when it sees it and the summary says it stopped.
TEST_F(KeepOfflineDialog, StopEndsTheRun) {
    QString buttonText;
    whenModalOpens([&](QWidget* display) {
        auto* stop = display->findChild<QPushButton*>(QStringLiteral("progressStop"));
        ASSERT_NE(stop, nullptr);
        buttonText = stop->text();
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    bool sawStop = false;
    const KeepOutcome outcome = keepForumOfflineWithProgress(
        nullptr, sampleRequest(),
        [&](const KeepRequest&, const std::atomic<bool>* cancel, const std::function<void(const KeepProgress&)>& report) {
            keep::Finished f;
            f.total = 1000;
            // Every poll reports progress and advances the count, so the display keeps changing
            // until Stop is clicked or kLongMs runs out.
            sawStop = waitOnWorker([&] {
                report({f.downloaded, f.total, 100LL * f.downloaded});
                // The count stops at total − 1 = 999, so the keeper can never finish on its own;
                // only Stop ends the run.
                if (f.downloaded < f.total - 1) ++f.downloaded;
                return cancel && cancel->load();
            });
            // Cancelled is set only if the flag was actually seen before the deadline.
            f.cancelled = sawStop;
            return KeepOutcome{f};
        });
    EXPECT_EQ(buttonText, QStringLiteral("Stop"));
    EXPECT_TRUE(sawStop);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages().front().rfind("Stopped. ", 0), 0u) << dialogs.messages().front();
    EXPECT_TRUE(std::get<keep::Finished>(outcome).cancelled);
}

TEST_F(KeepOfflineDialog, AnUnreadableIndexIsSaid) {
    // The reason from IndexUnreadable is appended to a fixed prefix, as the expected message
    // shows.
    const KeepOutcome outcome = keepForumOfflineWithProgress(
        nullptr, sampleRequest(), [](const KeepRequest&, const std::atomic<bool>*, const std::function<void(const KeepProgress&)>&) {
            return KeepOutcome{keep::IndexUnreadable{"The index of OfflineForum123 is damaged"}};
        });
    EXPECT_TRUE(std::holds_alternative<keep::IndexUnreadable>(outcome));
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"The forum cannot be kept for offline reading: The index "
                                       "of OfflineForum123 is damaged"});
}

TEST_F(KeepOfflineDialog, TheRequestComesFromTheSettings) {
    Config settings = defaultConfig();
    settings.gatewayPrefix = "http://gw.example/ipfs/";
    settings.fallbackGateways = "http://second.example/ipfs/";
    settings.parallelDownloads = 7;
    // Gateways list gatewayPrefix first, then fallbackGateways. Without a fifth argument, parallel
    // comes from parallelDownloads (7); a fifth argument of 2 takes its place.
    const KeepRequest fromSettings = keepRequestFor("/home/m/", "F1", "uh", settings);
    EXPECT_EQ(fromSettings.gateways,
              (std::vector<std::string>{"http://gw.example/ipfs/", "http://second.example/ipfs/"}));
    EXPECT_EQ(fromSettings.parallel, 7);
    EXPECT_EQ(keepRequestFor("/home/m/", "F1", "uh", settings, 2).parallel, 2);

}
