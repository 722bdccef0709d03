#pragma once
// What a long piece of network work tells whoever waits for it, and how that one stops it.
// The work runs on one thread and the waiting window on another, so every member may be used
// from any thread.
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

namespace corvada {

struct TransferProgress {
    std::string step;     // the step under way for multi-step work ("" for a single transfer)
    long long done = 0;   // bytes moved so far by the current transfer
    long long total = -1; // bytes the current transfer will move, -1 while unknown
    bool stoppable = true; // false once the work has gone where a cancel no longer reaches
};

class TransferControl {
public:
    // Asks the work to stop. The transfer under way ends at once; the work then unwinds,
    // leaving nothing half-written. Calling it again changes nothing.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

    // Reports from the working thread. A new step starts with no bytes and an unknown total;
    // a step that is not stoppable runs to its end whatever cancel() asks, and says so.
    void setStep(const std::string& step, bool stoppable = true);
    void setBytes(long long done, long long total);
    TransferProgress progress() const;

    // Called once, on the cancelling thread, when cancel() first takes effect; the transfer
    // layer uses it to wake a transfer that is waiting for the network. Set before the work
    // starts and cleared (with {}) when it ends.
    void onCancel(std::function<void()> wake);

private:
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    TransferProgress progress_;
    std::function<void()> wake_;
};

// Raised by the transport when a transfer ended because its control was cancelled. It is no
// corvada::Error on purpose: a cancel has no failure text, and code that passes over a failed
// gateway or server must not go on to the next one.
class TransferCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The transfer was cancelled"; }
};

}  // namespace corvada
