#include "service/sharedversionreads.h"

namespace corvada::service {

std::optional<long long> SharedVersionReads::current(const std::string& id) {
    std::unique_lock lock(mutex_);
    // Joining next_ (whose lookup has not begun) rather than the batch under way is what
    // orders the read after this call.
    std::shared_ptr<Batch> batch = next_;
    batch->ids.insert(id);
    while (!batch->done) {
        if (!underWay_ && next_ == batch)
            lead(batch, lock);
        else
            batch->changed.wait(lock);
    }
    if (batch->error) std::rethrow_exception(batch->error);
    auto found = batch->versions.find(id);
    if (found == batch->versions.end()) return std::nullopt;
    return found->second;
}

// Runs the batch's lookup on the caller's thread, outside the lock; callers arriving meanwhile
// gather in a fresh batch.
void SharedVersionReads::lead(const std::shared_ptr<Batch>& batch,
                              std::unique_lock<std::mutex>& lock) {
    underWay_ = true;
    next_ = std::make_shared<Batch>();
    ++lookups_;
    std::vector<std::string> ids(batch->ids.begin(), batch->ids.end());
    lock.unlock();
    Versions versions;
    std::exception_ptr error;
    try {
        versions = lookup_(ids);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    batch->versions = std::move(versions);
    batch->error = error;
    batch->done = true;
    underWay_ = false;
    batch->changed.notify_all();
    next_->changed.notify_one();  // one of those who gathered meanwhile leads their batch
}

unsigned long long SharedVersionReads::lookups() const {
    std::lock_guard lock(mutex_);
    return lookups_;
}

}  // namespace corvada::service
