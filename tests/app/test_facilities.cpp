// The app-wide facilities: the error report around handlers and the busy cursor.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/busycursor.h"
#include "app/corvadaapplication.h"
#include "appfixture.h"
#include "storage/error.h"
#include "storage/waitcursor.h"

using namespace corvada::test;

namespace {

// An object whose event handling fails, as a handler that meets a lower-layer error does.
class FailingObject : public QObject {
public:
    bool event(QEvent*) override { throw corvada::Error("Connect to host:443 failed."); }
};

}  // namespace

TEST(ErrorReport, AnErrorEndsTheHandlerAndShowsItsText) {
    guiApp();
    RecordingDialogs dialogs;
    bool after = false;
    corvada::runHandler([&] {
        throw corvada::Error("Sorry, something failed");
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(dialogs.texts("error"), std::vector<std::string>{"Sorry, something failed"});
}

TEST(ErrorReport, ErrorsEscapingAnEventNeverReachTheEventLoop) {
    guiApp();
    RecordingDialogs dialogs;
    FailingObject failing;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts("error"), std::vector<std::string>{"Connect to host:443 failed."});
}

TEST(ErrorReport, GuardedConnectionsReportToo) {
    guiApp();
    RecordingDialogs dialogs;
    QObject sender;
    QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                     corvada::guarded([] { throw corvada::Error("from a slot"); }));
    sender.setObjectName("x");
    EXPECT_EQ(dialogs.texts("error"), std::vector<std::string>{"from a slot"});
}

TEST(BusyCursor, NestedWaitsShowTheHourglassUntilTheOutermostEnds) {
    guiApp();
    corvada::installBusyCursorHooks();
    corvada::TWaitCursor& w = corvada::waitCursor();
    w.BeginWait();
    w.BeginWait();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    w.EndWait();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    w.EndWait();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    w.EndWait();  // unmatched: stays normal
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.count(), 0);
}
