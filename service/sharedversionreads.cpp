#include "service/sharedversionreads.h"

#include <future>
#include <stdexcept>
#include <unordered_set>

namespace corvada::service {

SharedVersionReads::SharedVersionReads(Lookup lookup)
    : lookup_(std::move(lookup)), thread_([this] { run(); }) {}

SharedVersionReads::~SharedVersionReads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SharedVersionReads::whenCurrent(const std::string& id, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            next_.push_back({id, std::move(done)});
            // Only the first of a batch needs to wake the thread; the others find it awake.
            if (next_.size() == 1) wake_.notify_one();
            return;
        }
    }
    done(std::nullopt, std::make_exception_ptr(std::runtime_error("the service is stopping")));
}

std::optional<long long> SharedVersionReads::current(const std::string& id) {
    std::promise<std::optional<long long>> answer;
    auto future = answer.get_future();
    whenCurrent(id, [&answer](std::optional<long long> version, std::exception_ptr error) {
        if (error)
            answer.set_exception(error);
        else
            answer.set_value(version);
    });
    return future.get();
}

// Taking the waiters and beginning their lookup happen in this order, under no lock that a
// caller could hold across both: whoever joined before the take is served by a read that
// begins after it joined.
void SharedVersionReads::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !next_.empty(); });
        std::vector<Waiter> batch = std::move(next_);
        next_.clear();
        if (stopping_) {
            lock.unlock();
            auto stopped = std::make_exception_ptr(std::runtime_error("the service is stopping"));
            for (auto& waiter : batch) waiter.done(std::nullopt, stopped);
            return;
        }
        ++lookups_;
        lock.unlock();
        std::unordered_set<std::string> unique;
        for (const auto& waiter : batch) unique.insert(waiter.id);
        Versions versions;
        std::exception_ptr error;
        try {
            versions = lookup_(std::vector<std::string>(unique.begin(), unique.end()));
        } catch (...) {
            error = std::current_exception();
        }
        for (auto& waiter : batch) {
            auto found = versions.find(waiter.id);
            waiter.done(error || found == versions.end() ? std::nullopt
                                                         : std::optional<long long>(found->second),
                        error);
        }
        lock.lock();
    }
}

unsigned long long SharedVersionReads::lookups() const {
    std::lock_guard lock(mutex_);
    return lookups_;
}

}  // namespace corvada::service
