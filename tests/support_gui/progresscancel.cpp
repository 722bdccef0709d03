/*
 * Presses the Cancel button of the next progress display for a test. The modal watcher waits until
 * the display's step and bytes lines read as asked, copies what they show into a shared
 * CancelPress, then clicks Cancel and sets pressed. A server's handler thread can block in
 * waitPressed until then. QuickProgress shortens the background timing while it lives and puts
 * back the saved values when destroyed.
 */
#include "progresscancel.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <thread>

#include "app/progressdisplay.h"
#include "appfixture.h"

namespace corvada::test {

using namespace std::chrono_literals;

namespace {
// Limit for both the display wait and waitPressed.
constexpr int kWaitMs = 30000;
}

void CancelPress::waitPressed() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!pressed.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
}

// Waits on the display that opened; when it closes before showing what is waited for (quicker
// work before the one to cancel), waits for the next one.
void cancelNextProgress(const std::shared_ptr<CancelPress>& press, const QString& step, bool withBytes) {
    whenModalOpens([press, step, withBytes](QWidget* modal) {
        QPointer<ProgressDisplay> display = qobject_cast<ProgressDisplay*>(modal);
        if (!display) return;
        QPointer<QLabel> stepLine = display->findChild<QLabel*>(QStringLiteral("progressStep"));
        QPointer<QLabel> detailLine = display->findChild<QLabel*>(QStringLiteral("progressDetail"));
        QPointer<QPushButton> stop = display->findChild<QPushButton*>(QStringLiteral("progressStop"));
        // The QPointers turn null if the display or its children are deleted, so this is checked
        // before any of them is read.
        const auto gone = [&] { return !display || !display->isVisible() || !stepLine || !stop; };
        const bool settled = QTest::qWaitFor(
            [&] {
                return gone() || ((step.isEmpty() || stepLine->text() == step) &&
                                  (!withBytes || !detailLine->text().isEmpty()));
            },
            kWaitMs);
        // On timeout nothing is recorded and pressed stays false, so waitPressed also runs out its
        // limit.
        if (!settled) return;
        // The display closed before matching, so the watch moves on to the next modal window.
        if (gone()) {
            cancelNextProgress(press, step, withBytes);
            return;
        }
        press->step = stepLine->text();
        press->detail = detailLine->text();
        press->title = display->windowTitle();
        if (press->beforePress) press->beforePress();
        press->buttonEnabled = stop->isEnabled();
        press->at = std::chrono::steady_clock::now();
        QTest::mouseClick(stop, Qt::LeftButton);
        // Set after the fields are written, so a thread that sees pressed true also sees them.
        press->pressed = true;
    });
}

std::shared_ptr<CancelPress> cancelNextProgress(const QString& step, bool withBytes) {
    auto press = std::make_shared<CancelPress>();
    cancelNextProgress(press, step, withBytes);
    return press;
}

QuickProgress::QuickProgress() : saved_(backgroundTiming()) {
    backgroundTiming().showAfter = 50ms;
    backgroundTiming().refreshEvery = 20ms;
}

// Puts back the timing copied at construction.
QuickProgress::~QuickProgress() { backgroundTiming() = saved_; }

}  // namespace corvada::test
