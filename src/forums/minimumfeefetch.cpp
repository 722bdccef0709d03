/*
 * Runs one fee download on its own thread. run stores the result under the mutex, marks the fetch
 * finished and wakes any waiters before calling onFetched; the destructor cancels the transfer and
 * joins the thread.
 */
#include "forums/minimumfeefetch.h"

#include <utility>

#include "forums/forumrequests.h"
#include "net/transport.h"
#include "storage/error.h"
#include "storage/textfile.h"

namespace corvada {

MinimumFeeFetch::MinimumFeeFetch(std::string url, std::function<void(int)> onFetched) {
    thread_ = std::thread([this, url = std::move(url), onFetched = std::move(onFetched)] {
        run(url, onFetched);
    });
}

MinimumFeeFetch::~MinimumFeeFetch() {
    control_.cancel();
    thread_.join();
}

void MinimumFeeFetch::run(const std::string& url, const std::function<void(int)>& onFetched) {
    std::optional<int> fee;
    try {
        fee = minimumFeeFromText(trim(directGet(url, true, &control_)));
    } catch (const TransferCancelled&) {
    } catch (const Error&) {
        fee = kUsualMinimumFee;
    }
    {
        std::lock_guard lock(mutex_);
        fee_ = fee;
        finished_ = true;
    }
    ended_.notify_all();
    // Called outside the lock, so onFetched may call fee() or finished() without blocking.
    if (fee && onFetched) onFetched(*fee);
}

std::optional<int> MinimumFeeFetch::fee() const {
    std::lock_guard lock(mutex_);
    return fee_;
}

bool MinimumFeeFetch::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::optional<int> MinimumFeeFetch::wait() const {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return finished_; });
    return fee_;
}

}  // namespace corvada
