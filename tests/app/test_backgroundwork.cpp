// Long work on a worker thread behind the progress display: when the display appears, what it
// shows, Cancel, errors carried back, and the member's input held back meanwhile.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/backgroundstatus.h"
#include "app/backgroundwork.h"
#include "app/progressdisplay.h"
#include "appfixture.h"
#include "storage/error.h"

using namespace corvada;
using namespace std::chrono_literals;
using corvada::test::guiApp;
using corvada::test::whenModalOpens;

namespace {

// Generous: the machine may be busy with other builds.
constexpr int kLongMs = 30000;

// Waits on the worker thread until done() holds or kLongMs pass.
template <class Done>
bool waitOnWorker(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

template <class T>
T* part(QWidget* display, const char* name) {
    return display->findChild<T*>(QString::fromLatin1(name));
}

// Counts the progress displays shown while it exists.
class DisplayWatch : public QObject {
public:
    DisplayWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~DisplayWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<ProgressDisplay*>(watched)) ++shown;
        return false;
    }
};

class BackgroundWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiApp();
        saved_ = backgroundTiming();
        backgroundTiming().refreshEvery = 20ms;
    }
    void TearDown() override { backgroundTiming() = saved_; }

private:
    BackgroundTiming saved_;
};

}  // namespace

TEST_F(BackgroundWorkTest, QuickWorkReturnsItsResultWithoutShowingTheDisplay) {
    backgroundTiming().showAfter = 20s;  // far beyond the work
    QWidget window;
    DisplayWatch watch;
    const int answer = runWithProgress(&window, QStringLiteral("Quick"), [](TransferControl&) { return 42; });
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(watch.shown, 0);
}

// Slow work shows the step and bytes; Cancel reaches the work, says it is stopping, and the run
// returns once the work has ended.
TEST_F(BackgroundWorkTest, SlowWorkShowsProgressAndCancelReachesIt) {
    backgroundTiming().showAfter = 50ms;
    QWidget window;
    TransferControl control;
    std::atomic<bool> checked{false};
    QString step, detail, buttonAfterClick;
    int barMax = -1, barValue = -1;
    bool buttonEnabledAfterClick = true;
    DisplayWatch watch;
    whenModalOpens([&](QWidget* display) {
        auto* stepLabel = part<QLabel>(display, "progressStep");
        auto* bar = part<QProgressBar>(display, "progressBar");
        auto* stop = part<QPushButton>(display, "progressStop");
        ASSERT_TRUE(stepLabel && bar && stop);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 250; }, kLongMs));
        step = stepLabel->text();
        detail = part<QLabel>(display, "progressDetail")->text();
        barMax = bar->maximum();
        barValue = bar->value();
        QTest::mouseClick(stop, Qt::LeftButton);
        buttonAfterClick = stop->text();
        buttonEnabledAfterClick = stop->isEnabled();
        checked = true;
    });
    const std::string result = runWithProgress(&window, QStringLiteral("Publishing"), control,
                                               [&](TransferControl& c) -> std::string {
        c.setStep("Uploading the post");
        c.setBytes(1024, 4096);
        return waitOnWorker([&] { return c.cancelled(); }) ? "stopped" : "never cancelled";
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(result, "stopped");
    EXPECT_TRUE(control.cancelled());
    EXPECT_EQ(step, QStringLiteral("Uploading the post"));
    EXPECT_EQ(detail, ProgressDisplay::bytesText(1024, 4096));
    EXPECT_EQ(barMax, 1000);
    EXPECT_EQ(barValue, 250);
    EXPECT_EQ(buttonAfterClick, QStringLiteral("Stopping..."));
    EXPECT_FALSE(buttonEnabledAfterClick);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // gone once the work ended
}

// With no total the bar is busy and the bytes so far are shown; a single transfer is named by
// what the run is.
TEST_F(BackgroundWorkTest, UnknownTotalShowsABusyBar) {
    ProgressDisplay display(nullptr, QStringLiteral("Downloading the post"), QStringLiteral("Cancel"));
    showTransferProgress(display, QStringLiteral("Downloading the post"), TransferProgress{"", 3000, -1});
    const auto* bar = part<QProgressBar>(&display, "progressBar");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(part<QLabel>(&display, "progressStep")->text(), QStringLiteral("Downloading the post"));
    EXPECT_EQ(part<QLabel>(&display, "progressDetail")->text(), ProgressDisplay::bytesText(3000, -1));
    EXPECT_FALSE(ProgressDisplay::bytesText(3000, -1).isEmpty());
    EXPECT_TRUE(ProgressDisplay::bytesText(0, -1).isEmpty());
    // Sizes beyond an int still give a bar that ends at its maximum.
    display.setAmount(6'000'000'000LL, 6'000'000'000LL, QString());
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(BackgroundWorkTest, AnErrorOfTheWorkIsThrownAgainOnTheWindowsThread) {
    backgroundTiming().showAfter = 20s;
    std::thread::id thrownOn;
    try {
        runWithProgress(nullptr, QStringLiteral("Failing"), [&](TransferControl&) {
            thrownOn = std::this_thread::get_id();
            throw Error("Connect to host:443 failed.");
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Connect to host:443 failed.");
    }
    EXPECT_NE(thrownOn, std::this_thread::get_id());  // it did run on the worker
}

// Clicks, keys and closing reach no other window while the work runs, but painting and timers
// go on; afterwards the window takes input again.
TEST_F(BackgroundWorkTest, OtherWindowsTakeNoInputWhileTheWorkRuns) {
    backgroundTiming().showAfter = 20s;  // the hold alone, before any display
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Act"), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    std::atomic<bool> tried{false};
    bool visibleAfterClose = false;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        window.close();
        visibleAfterClose = window.isVisible();
        tried = true;
    });
    runWithProgress(&window, QStringLiteral("Holding"), [&](TransferControl&) {
        EXPECT_TRUE(waitOnWorker([&] { return tried.load(); }));
    });
    EXPECT_TRUE(tried);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(visibleAfterClose);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// The status line's own rules, as background work (a refresh, a prefetch) reports into it: the
// newest running task speaks, its progress replaces its text, a quiet outcome stays until other
// work begins, and Stop reaches every task that can be stopped, also one that finishes itself.
TEST(BackgroundStatus, NewestTaskSpeaksOutcomesStayAndStopReachesEveryTask) {
    corvada::BackgroundStatus status;
    int changes = 0;
    status.changed = [&] { ++changes; };
    EXPECT_EQ(status.text(), "");
    EXPECT_FALSE(status.stoppable());

    int stopsA = 0;
    const auto a = status.begin("Refreshing the forums", [&] { ++stopsA; });
    const auto b = status.begin("Keeping posts");
    EXPECT_EQ(status.text(), "Keeping posts");
    status.progress(b, "Keeping 3 of 12 posts");
    EXPECT_EQ(status.text(), "Keeping 3 of 12 posts");
    EXPECT_TRUE(status.stoppable());  // a can be stopped
    status.finish(b);
    EXPECT_EQ(status.text(), "Refreshing the forums");

    // A stop that ends its task at once, as a refresh's stop does.
    corvada::BackgroundStatus::Task c = 0;
    c = status.begin("Refreshing the index", [&] { status.finish(c); });
    status.stop();
    EXPECT_EQ(stopsA, 1);
    EXPECT_EQ(status.text(), "Refreshing the forums");  // c ended itself; a runs on until it stops

    status.finish(a, "TheZanyJournal not refreshed: no answer");
    status.finish(a, "finished twice");  // a second finish changes nothing
    EXPECT_EQ(status.text(), "TheZanyJournal not refreshed: no answer");
    EXPECT_FALSE(status.stoppable());
    status.begin("Refreshing the forums");
    EXPECT_EQ(status.text(), "Refreshing the forums");
    EXPECT_GT(changes, 0);
}
