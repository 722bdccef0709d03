// Quitting the program: while long work runs the work is told to stop and the run returns only
// once it has ended; the tray menu quits while the window is hidden. A program of its own,
// because a quit closes every window of the application.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/backgroundwork.h"
#include "app/corvadaMain.h"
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

// A window hidden in the tray has no close button: its tray menu still ends the program.
TEST(TrayQuit, TheTrayMenuEndsTheProgramWhileTheWindowIsHidden) {
    corvada::test::AppFixture app;
    app.start();
    app.main().hide();
    QAction* quit = nullptr;
    for (QAction* a : app.main().SysTrayIcon->contextMenu()->actions())
        if (a->objectName() == QLatin1String("trayQuitAction")) quit = a;
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->text(), "Quit Corvada");
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10'000);
    EXPECT_EQ(QApplication::exec(), 0);
}
