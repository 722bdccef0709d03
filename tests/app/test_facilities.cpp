// The app-wide facilities: the error report around handlers, the busy cursor and link labels.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QMouseEvent>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/appdialogs.h"
#include "app/browser.h"
#include "app/busycursor.h"
#include "app/corvadaapplication.h"
#include "app/linklabel.h"
#include "appfixture.h"
#include "storage/error.h"
#include "storage/textfile.h"
#include "support/tempdir.h"
#include "app/waitcursor.h"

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

// From the keyboard a link label is a tab stop like a button: Tab reaches it, Enter, Return and
// Space click it, other keys and modified ones do not, and it draws a focus frame.
TEST(LinkLabel, TabReachesItAndEnterOrSpaceClicksIt) {
    guiApp();
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* label = new corvada::LinkLabel("Refresh", &window);
    label->move(0, 40);
    label->resize(80, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(label->hasFocus());

    int clicks = 0;
    QObject::connect(label, &corvada::LinkLabel::clicked, [&] { ++clicks; });
    const QImage focused = label->grab().toImage();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(label, key);
    QTest::keyClick(label, Qt::Key_A);
    QTest::keyClick(label, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 3);

    before->setFocus();
    EXPECT_NE(label->grab().toImage(), focused) << "no focus frame drawn";
    // A click with the mouse leaves the focus where it was.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(before->hasFocus());
}

namespace {

// Runs open with PATH holding only a fake "xdg-open" (script, or none when empty), waits until
// the opener has finished, and returns what reached this program's standard error meanwhile.
std::string openWithFakeOpener(const std::string& script, const std::string& url) {
    corvada::test::TempDir bin;
    if (!script.empty()) {
        corvada::test::spit(bin.file("xdg-open"), "#!/bin/sh\n" + script);
        chmod(bin.file("xdg-open").c_str(), 0700);
    }
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", bin.path().c_str(), 1);
    fflush(stderr);
    const int savedErr = dup(2);
    const std::string errFile = bin.file("stderr");
    const int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errFd, 2);
    corvada::openInBrowser(url);
    setenv("PATH", oldPath.c_str(), 1);
    const std::string done = bin.file("done");
    if (!script.empty()) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return corvada::fileExists(done); }, 5000));
    }
    QTest::qWait(200);  // the opener's end reaches the event loop
    fflush(stderr);
    dup2(savedErr, 2);
    close(savedErr);
    close(errFd);
    return corvada::test::slurp(errFile);
}

}  // namespace

// The control page's address carries the forum's password hash and a signature: the opener's
// chatter never reaches the terminal, and a missing browser is said in words, without it.
TEST(Browser, AddressesAreNeverPrintedAndAMissingBrowserIsReported) {
    guiApp();
    const std::string url = "https://service.example/forumControl.php?f=F&ph=secret&sig=abc";
    {
        RecordingDialogs dialogs;
        const std::string err = openWithFakeOpener(
            "echo \"xdg-open: no method available for opening '$1'\"\n"
            "echo \"xdg-open: no method available for opening '$1'\" >&2\n/usr/bin/touch \"${0%/*}/done\"\nexit 3\n",
            url);
        EXPECT_EQ(err.find("secret"), std::string::npos) << err;
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{corvada::kNoBrowserMessage});
    }
    {
        RecordingDialogs dialogs;
        corvada::test::TempDir seen;
        const std::string err = openWithFakeOpener(
            "printf '%s' \"$1\" > " + seen.file("arg") + "\n/usr/bin/touch \"${0%/*}/done\"\nexit 0\n", url);
        EXPECT_TRUE(err.empty()) << err;
        EXPECT_TRUE(dialogs.messages().empty());
        EXPECT_EQ(corvada::test::slurp(seen.file("arg")), url);
    }
    {
        RecordingDialogs dialogs;
        openWithFakeOpener("", url);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{corvada::kNoBrowserMessage});
    }
}

// A message taller than the screen (a list of failures, say) keeps the box and its OK button on
// the screen: the lines that fit stay, the whole text goes to the details. A short one is as it was.
TEST(MessageBoxes, ATextTallerThanTheScreenStaysOnItWithTheWholeTextInTheDetails) {
    guiApp();
    corvada::AppDialogs dialogs;
    std::string tall;
    for (int i = 0; i < 120; ++i)
        tall += "Post " + std::to_string(i) + ": Cannot write file \"/home/m/Qm" + std::to_string(i) +
                ".part\": No space left on device\n";
    for (const std::string& text : {tall, std::string("Connect to host:443 failed.")}) {
        int boxHeight = 0, screenHeight = 0;
        QString shown, details;
        whenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            boxHeight = w->frameGeometry().height();
            screenHeight = w->screen()->availableGeometry().height();
            shown = box->text();
            details = box->detailedText();
            w->close();
        });
        dialogs.message(text);
        EXPECT_GT(boxHeight, 0);
        EXPECT_LE(boxHeight, screenHeight);
        if (text == tall) {
            EXPECT_EQ(details, QString::fromStdString(tall));
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Post 0: Cannot write file"))) << shown.toStdString();
        } else {
            EXPECT_TRUE(details.isEmpty());
            EXPECT_EQ(shown, QString::fromStdString(text));
        }
    }
}
