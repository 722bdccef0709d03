#pragma once
// The minimum joining fee from the web site's fee file, fetched on a thread of its own so that
// no window waits for the network before the member needs the fee.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "net/transfercontrol.h"

namespace corvada {

// The fee a form keeps when the web site cannot tell it.
inline constexpr int kUsualMinimumFee = 100;

class MinimumFeeFetch {
public:
    // Starts fetching url at once. onFetched runs once, on the fetching thread, with the fee
    // (kUsualMinimumFee when the site cannot be reached or answers with no number); it does not
    // run when the fetch was cancelled.
    MinimumFeeFetch(std::string url, std::function<void(int)> onFetched);
    // Cancels a fetch still under way and waits for its thread.
    ~MinimumFeeFetch();
    MinimumFeeFetch(const MinimumFeeFetch&) = delete;
    MinimumFeeFetch& operator=(const MinimumFeeFetch&) = delete;

    // The fee once known; nothing while the fetch runs or after it was cancelled.
    std::optional<int> fee() const;
    bool finished() const;
    // Blocks until the fetch has ended (fetched, failed or cancelled) and returns fee().
    std::optional<int> wait() const;
    // Ends the transfer under way; fee() stays empty unless it had already arrived.
    void cancel() { control_.cancel(); }
    TransferControl& control() { return control_; }

private:
    void run(const std::string& url, const std::function<void(int)>& onFetched);

    TransferControl control_;
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    bool finished_ = false;
    std::optional<int> fee_;
    std::thread thread_;
};

}  // namespace corvada
