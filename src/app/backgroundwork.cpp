#include "app/backgroundwork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

#include "app/progressdisplay.h"
#include "app/userinputhold.h"
#include "app/waitcursor.h"

namespace corvada {

BackgroundTiming& backgroundTiming() {
    static BackgroundTiming timing;
    return timing;
}

namespace {
std::atomic<int> longWorkDepth{0};
}  // namespace

bool longWorkRunning() { return longWorkDepth.load() > 0; }
LongWorkMark::LongWorkMark() { ++longWorkDepth; }
LongWorkMark::~LongWorkMark() { --longWorkDepth; }

void showTransferProgress(ProgressDisplay& display, const QString& what, const TransferProgress& p) {
    display.setStoppable(p.stoppable);
    // Step names are marked for translation where the flows name them.
    display.setStep(p.step.empty() ? what : QCoreApplication::translate("Steps", p.step.c_str()));
    display.setAmount(p.done, p.total, ProgressDisplay::bytesText(p.done, p.total));
}

void runInBackground(QWidget* parent, const QString& what, const BackgroundWork& work,
                     const BackgroundTiming& timing) {
    const LongWorkMark depth;
    UserInputHold hold;
    const BusyCursor busy;
    ProgressDisplay display(parent, what,
                            work.stopButton.isEmpty() ? QCoreApplication::translate("BackgroundWork", "Cancel") : work.stopButton);
    hold.allow(&display);
    QObject::connect(&display, &ProgressDisplay::stopRequested, &display, [&] {
        if (work.stop) work.stop();
    });

    const auto refresh = [&] {
        if (work.refresh) work.refresh(display);
    };
    QTimer refreshTimer;
    refreshTimer.setInterval(timing.refreshEvery);
    QObject::connect(&refreshTimer, &QTimer::timeout, &display, refresh);
    QTimer showTimer;
    showTimer.setSingleShot(true);
    showTimer.setInterval(timing.showAfter);
    const auto showDisplay = [&] {
        refresh();
        display.show();
        refreshTimer.start();
    };
    QObject::connect(&showTimer, &QTimer::timeout, &display, showDisplay);

    QEventLoop loop;
    QObject endings;  // lives on this thread, so the worker's "ended" is handled here
    std::atomic<bool> ended{false};
    std::exception_ptr failure;
    // Work the member asked to see (no delay) shows its window before it starts, so even a run
    // that ends at once is seen to have run.
    if (timing.showAfter.count() <= 0)
        showDisplay();
    else
        showTimer.start();
    std::thread worker([&] {
        try {
            work.run();
        } catch (...) {
            failure = std::current_exception();
        }
        ended.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(&endings, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    if (!ended.load(std::memory_order_acquire) && work.stop) {
        // The loop ended early only because the program is quitting: stop the work and let it
        // unwind before the window goes.
        work.stop();
    }
    worker.join();
    refreshTimer.stop();
    showTimer.stop();
    display.finish();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace corvada
