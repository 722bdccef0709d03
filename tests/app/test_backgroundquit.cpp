// Quitting the program while long work runs: the work is told to stop and the run returns only
// once it has ended. A program of its own, because a quit leaves the application quitting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/backgroundwork.h"
#include "appfixture.h"

using namespace corvada;
using namespace std::chrono_literals;

TEST(BackgroundQuit, QuittingStopsTheWorkAndWaitsForIt) {
    corvada::test::guiApp();
    backgroundTiming().showAfter = 20s;
    TransferControl control;
    std::atomic<bool> unwound{false};
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    runWithProgress(nullptr, QStringLiteral("Publishing"), control, [&](TransferControl& c) {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (!c.cancelled() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(20ms);  // the unwinding takes a moment
        unwound = true;
    });
    EXPECT_TRUE(control.cancelled());
    EXPECT_TRUE(unwound);
}
