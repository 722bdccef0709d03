// The app-wide facilities: the error report around handlers, the busy cursor and link labels.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>

#include "app/busycursor.h"
#include "app/corvadaapplication.h"
#include "app/linklabel.h"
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

namespace {

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

// Link labels click like buttons: one click per double click, none when released elsewhere.
TEST(LinkLabel, ReportsClicksLikeAButton) {
    guiApp();
    corvada::LinkLabel label("Refresh");
    label.resize(80, 20);
    int clicks = 0, doubles = 0;
    std::vector<Qt::MouseButton> presses;
    QObject::connect(&label, &corvada::LinkLabel::clicked, [&] { ++clicks; });
    QObject::connect(&label, &corvada::LinkLabel::doubleClicked, [&] { ++doubles; });
    QObject::connect(&label, &corvada::LinkLabel::pressed, [&](Qt::MouseButton b) { presses.push_back(b); });
    const QPoint in(5, 5);

    send(&label, QEvent::MouseButtonPress, in);
    send(&label, QEvent::MouseButtonRelease, in);
    send(&label, QEvent::MouseButtonDblClick, in);
    send(&label, QEvent::MouseButtonRelease, in);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);

    send(&label, QEvent::MouseButtonPress, in);
    send(&label, QEvent::MouseButtonRelease, QPoint(500, 5));
    send(&label, QEvent::MouseButtonPress, in, Qt::RightButton);
    send(&label, QEvent::MouseButtonRelease, in, Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                                     Qt::RightButton}));
}
