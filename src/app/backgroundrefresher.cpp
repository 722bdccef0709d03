/*
 * Runs refresh rounds over the joined forums on a worker thread, started by a single-shot timer
 * that is armed again after each firing. The GUI thread reads the forum list and begins a round;
 * the worker refreshes the forums one at a time and posts its results back to the GUI thread.
 * There, finishRound joins the worker and hands the results to the apply step. The control_ and
 * stopped_ members tell whether a cancelled round still applies what it did.
 */
#include "app/backgroundrefresher.h"

#include <QEventLoop>
#include <QRandomGenerator>

#include "app/backgroundwork.h"

namespace corvada {

BackgroundRefresher::BackgroundRefresher(Steps steps, QObject* parent)
    : QObject(parent), steps_(std::move(steps)) {
    timer_.setSingleShot(true);
    // The next round is scheduled even when startRound skips this one, so a skipped round waits
    // only one interval.
    connect(&timer_, &QTimer::timeout, this, [this] {
        startRound();
        scheduleNext();
    });
}

BackgroundRefresher::~BackgroundRefresher() {
    stopped_ = false;  // the window is going: nothing is applied
    // The destructor leaves stopped_ false before cancelling, so the worker returns without
    // posting anything to this object.
    if (control_) control_->cancel();
    if (worker_.joinable()) worker_.join();
}

void BackgroundRefresher::start(int minutes) {
    minutes_ = minutes;
    scheduleNext();
}

void BackgroundRefresher::scheduleNext() {
    const auto interval = jitteredInterval(minutes_, QRandomGenerator::global()->generateDouble());
    // A zero or negative interval arms no timer, so background rounds stop until start is called
    // again.
    if (interval.count() <= 0) {
        timer_.stop();
        return;
    }
    timer_.start(interval);
}

bool BackgroundRefresher::startRound() {
    // worker_ stays joinable until finishRound joins it, so a finished round whose results are not
    // yet applied still blocks a new one.
    if (worker_.joinable() || longWorkRunning()) return false;
    const std::vector<std::string> forums = steps_.forums();
    control_ = std::make_unique<TransferControl>();
    stopped_ = false;
    if (steps_.started) steps_.started();
    // The raw control pointer stays valid because control_ is only replaced by a later round, and
    // that round cannot start while this worker is joinable.
    worker_ = std::thread([this, forums, control = control_.get()] {
        std::vector<ForumRoundResult> results;
        for (const std::string& forum : forums) {
            // Long work begun meanwhile may be on these forums' files: the rest wait for the
            // next round.
            if (control->cancelled() || longWorkRunning()) break;
            // Each forum is refreshed in its own call, so a cancel or new long work is noticed
            // between forums.
            for (ForumRoundResult& r : refreshForums(steps_.programFolder, steps_.uhash, {forum}, control))
                results.push_back(std::move(r));
        }
        if (control->cancelled() && !stopped_) return;  // the window is going
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)]() mutable { finishRound(std::move(results)); },
            Qt::QueuedConnection);
    });
    return true;
}

void BackgroundRefresher::stopRound() {
    if (!worker_.joinable() || !control_) return;
    // stopped_ set before the cancel makes the worker still post its partial results.
    stopped_ = true;
    control_->cancel();
}

void BackgroundRefresher::finishRound(std::vector<ForumRoundResult> results) {
    if (worker_.joinable()) worker_.join();
    if (steps_.apply) steps_.apply(results);
}

bool BackgroundRefresher::runRoundAndWait() {
    // The 5 ms poll ends the loop after finishRound has joined the worker, and apply runs in that
    // same queued call.
    if (!startRound()) return false;
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!worker_.joinable()) loop.quit();
    });
    poll.start(5);
    loop.exec();
    return true;
}

}  // namespace corvada
