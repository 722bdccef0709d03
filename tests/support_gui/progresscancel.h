#pragma once
// Presses Cancel on the progress display of long work once it shows what the test waits for, as
// a member would, and lets a scripted server hold its answer until then.
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "app/backgroundwork.h"

namespace corvada::test {

struct CancelPress {
    std::atomic<bool> pressed{false};
    QString step;    // the display's step line when Cancel was pressed
    QString detail;  // its bytes line then
    QString title;   // the display's window title
    bool buttonEnabled = true;  // whether Cancel could be pressed then
    std::chrono::steady_clock::time_point at;
    // Runs on the window's thread just before the press, to look at the windows meanwhile.
    std::function<void()> beforePress;

    // For a server's handler thread: waits until Cancel was pressed (or a generous limit passed).
    void waitPressed() const;
};

// Watches for the next progress display; once its step line reads step (any when empty) and,
// with withBytes, its bytes line is filled, clicks its Cancel button.
std::shared_ptr<CancelPress> cancelNextProgress(const QString& step = {}, bool withBytes = false);
// The same, noting it in press (which a server's handler may already hold).
void cancelNextProgress(const std::shared_ptr<CancelPress>& press, const QString& step = {},
                        bool withBytes = false);

// While it lives, long work shows its display soon and brings it up to date often.
class QuickProgress {
public:
    QuickProgress();
    ~QuickProgress();
    QuickProgress(const QuickProgress&) = delete;
    QuickProgress& operator=(const QuickProgress&) = delete;

private:
    BackgroundTiming saved_;
};

// Generous: the machine may be busy with other builds.
inline constexpr std::chrono::seconds kCancelEndsWithin{10};

}  // namespace corvada::test
