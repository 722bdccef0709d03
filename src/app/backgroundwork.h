#pragma once
// Long work (a download, a publication, keeping a forum offline) runs on a worker thread while
// the window stays painted, the member's other input is held back and, when the work takes
// more than a moment, a progress display with a stop button appears.
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "net/transfercontrol.h"

class QWidget;

namespace corvada {

class ProgressDisplay;

struct BackgroundTiming {
    // Work that ends sooner never shows the display: most transfers are quick.
    std::chrono::milliseconds showAfter{500};
    // How often the display is brought up to date from the work's progress.
    std::chrono::milliseconds refreshEvery{200};
};

// The timing every run uses unless it passes its own; tests may change it.
BackgroundTiming& backgroundTiming();

struct BackgroundWork {
    std::function<void()> run;                        // on the worker thread
    std::function<void(ProgressDisplay&)> refresh;    // on the GUI thread while the display is up
    std::function<void()> stop;                       // on the GUI thread when the member asks
    QString stopButton;                               // the button's text ("Cancel" when empty)
};

// Runs work.run on a worker thread and returns when it has ended. Meanwhile the GUI thread
// keeps handling events (painting, timers) but drops the member's input to every window except
// the display, and no window can be closed; the busy cursor shows. The display appears after
// timing.showAfter. An exception thrown by work.run is thrown again here, on the GUI thread.
// When the program is asked to quit meanwhile, the work is stopped and waited for.
void runInBackground(QWidget* parent, const QString& what, const BackgroundWork& work,
                     const BackgroundTiming& timing = backgroundTiming());
// Whether runInBackground is running work now (it may be writing any forum's files).
bool longWorkRunning();
// Counts as such work for as long as it lives, on whichever thread: background rounds wait.
class LongWorkMark {
public:
    LongWorkMark();
    ~LongWorkMark();
    LongWorkMark(const LongWorkMark&) = delete;
    LongWorkMark& operator=(const LongWorkMark&) = delete;
};

// Shows a transfer's progress: the step name (or what for single transfers) and the bytes
// done of the total, when known.
void showTransferProgress(ProgressDisplay& display, const QString& what, const TransferProgress& p);

// Runs work(control) in the background with a display of control's progress; Cancel calls
// control.cancel(). Returns what work returns (or throws what it throws).
//
//   const DownloadOutcome outcome = runWithProgress(this, tr("Downloading the post"), control,
//       [&](TransferControl& c) { return downloadPost(post, ready, &c); });
template <class Work>
auto runWithProgress(QWidget* parent, const QString& what, TransferControl& control, Work&& work)
    -> std::invoke_result_t<Work&, TransferControl&> {
    using Result = std::invoke_result_t<Work&, TransferControl&>;
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    BackgroundWork background;
    background.run = [&] {
        if constexpr (std::is_void_v<Result>) {
            work(control);
            result.emplace(true);
        } else {
            result.emplace(work(control));
        }
    };
    background.refresh = [&](ProgressDisplay& display) {
        showTransferProgress(display, what, control.progress());
    };
    background.stop = [&] { control.cancel(); };
    runInBackground(parent, what, background);
    if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

// The same with a control of its own, for callers that need not look at it afterwards.
template <class Work>
auto runWithProgress(QWidget* parent, const QString& what, Work&& work)
    -> std::invoke_result_t<Work&, TransferControl&> {
    TransferControl control;
    return runWithProgress(parent, what, control, std::forward<Work>(work));
}

}  // namespace corvada
