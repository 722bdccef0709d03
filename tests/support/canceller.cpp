/*
 * Polls the control's progress from a thread about once a millisecond; when the condition holds it
 * stores the progress and the time, raises fired_ and cancels.
 */
#include "support/canceller.h"

namespace corvada::test {

Canceller::Canceller(TransferControl& control, Condition when, std::chrono::milliseconds giveUp) {
    thread_ = std::thread([this, &control, when = std::move(when), giveUp] {
        const Clock::time_point deadline = Clock::now() + giveUp;
        while (!done_.load() && Clock::now() < deadline) {
            const TransferProgress progress = control.progress();
            if (when(progress)) {
                seen_ = progress;
                firedAt_ = Clock::now();
                fired_.store(true);
                control.cancel();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

Canceller::~Canceller() {
    // done_ ends the loop within one poll, so join returns; control must outlive this object,
    // because the thread holds it by reference.
    done_.store(true);
    thread_.join();
}

}  // namespace corvada::test
