#pragma once
// Index versions read for many fetches at once. On a store other instances share, a fetch may
// answer from its cached index only after a read of the store that began after the fetch did:
// only such a read is sure to see every post acknowledged before the fetch. Fetches that
// arrive while a read is under way wait together for the next one, so one round trip to the
// database serves all of them, however many there are.
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace corvada::service {

class SharedVersionReads {
public:
    using Versions = std::unordered_map<std::string, long long>;
    // Reads the versions of the given ids from the store (those it has); may throw.
    using Lookup = std::function<Versions(const std::vector<std::string>& ids)>;

    explicit SharedVersionReads(Lookup lookup) : lookup_(std::move(lookup)) {}

    // id's version from a lookup that began after this call did; nullopt when the store has
    // no such id. Throws what that lookup threw.
    std::optional<long long> current(const std::string& id);
    unsigned long long lookups() const;  // run so far

private:
    struct Batch {
        std::unordered_set<std::string> ids;
        Versions versions;
        std::exception_ptr error;
        bool done = false;
        // Wakes this batch's callers: when it is done, and one of them when it may begin.
        std::condition_variable changed;
    };
    void lead(const std::shared_ptr<Batch>& batch, std::unique_lock<std::mutex>& lock);

    Lookup lookup_;
    mutable std::mutex mutex_;
    // The batch that takes new ids: its lookup has not begun. At most one other is under way.
    std::shared_ptr<Batch> next_ = std::make_shared<Batch>();
    bool underWay_ = false;
    unsigned long long lookups_ = 0;
};

}  // namespace corvada::service
