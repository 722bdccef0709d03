#pragma once
// Refresh rounds over the joined forums at the configured interval, on a worker thread. The
// window is never held up: the GUI thread only starts a round and applies its results.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/transfercontrol.h"
#include "posts/refreshround.h"

namespace corvada {

class BackgroundRefresher : public QObject {
public:
    struct Steps {
        std::string programFolder, uhash;
        std::function<std::vector<std::string>()> forums;  // the joined forums, at round start
        std::function<void(const std::vector<ForumRoundResult>&)> apply;  // on the GUI thread
        std::function<void()> started;  // a round began (on the GUI thread)
    };
    BackgroundRefresher(Steps steps, QObject* parent);
    ~BackgroundRefresher() override;

    // Rounds every `minutes` (jittered); 0 or less starts no timer.
    void start(int minutes);
    bool scheduled() const { return timer_.isActive(); }

    // Starts a round unless one runs or long work with a progress window does (it may be on
    // the same forum files): false when skipped.
    bool startRound();
    // Starts a round and returns once its results were applied (for tests and the bench).
    bool runRoundAndWait();
    bool roundRunning() const { return worker_.joinable(); }
    // The member stops the running round: the forum being refreshed is left as it was, the rest
    // wait for the next round, and what was done is applied.
    void stopRound();

private:
    void scheduleNext();
    void finishRound(std::vector<ForumRoundResult> results);

    Steps steps_;
    QTimer timer_;
    int minutes_ = 0;
    std::thread worker_;
    std::unique_ptr<TransferControl> control_;  // the running round's; cancelled on the way out
    std::atomic<bool> stopped_{false};          // cancelled by the member, not by the window going
};

}  // namespace corvada
