#pragma once
// Cancels a TransferControl from its own thread once its progress shows what the test waits
// for, as a Cancel button on the window's thread would, and notes when it did.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "net/transfercontrol.h"

namespace corvada::test {

class Canceller {
public:
    using Clock = std::chrono::steady_clock;
    using Condition = std::function<bool(const TransferProgress&)>;

    // Gives up (never cancelling) after giveUp, so a test that waits for progress that never
    // comes fails instead of hanging.
    Canceller(TransferControl& control, Condition when,
              std::chrono::milliseconds giveUp = std::chrono::seconds(20));
    ~Canceller();
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;

    bool fired() const { return fired_.load(); }
    Clock::time_point firedAt() const { return firedAt_; }
    TransferProgress seen() const { return seen_; }  // the progress that made it cancel

private:
    std::atomic<bool> fired_{false};
    std::atomic<bool> done_{false};
    Clock::time_point firedAt_;
    TransferProgress seen_;
    std::thread thread_;
};

}  // namespace corvada::test
