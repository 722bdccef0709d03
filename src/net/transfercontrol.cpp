/*
 * Holds one piece of work's cancel flag and progress. The working thread writes steps and byte
 * counts under the mutex and the waiting side reads copies of them. cancel sets the flag once and
 * then runs the callback registered through onCancel.
 */
#include "net/transfercontrol.h"

namespace corvada {

void TransferControl::cancel() {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        // The exchange under the lock lets only the first cancel take the callback.
        if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
        wake = wake_;
    }
    // Runs after the lock is released, so the callback may call this control's members without
    // deadlocking.
    if (wake) wake();
}

void TransferControl::setStep(const std::string& step, bool stoppable) {
    std::lock_guard lock(mutex_);
    progress_ = TransferProgress{step, 0, -1, stoppable};
}

void TransferControl::setBytes(long long done, long long total) {
    std::lock_guard lock(mutex_);
    progress_.done = done;
    progress_.total = total;
}

TransferProgress TransferControl::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

void TransferControl::onCancel(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace corvada
