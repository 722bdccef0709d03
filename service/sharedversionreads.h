#pragma once
// Index versions read for many fetches at once. On a store other instances share, a fetch may
// answer from its cached index only after a read of the store that began after the fetch did:
// only such a read is sure to see every post acknowledged before the fetch. Fetches that
// arrive while a read is under way wait together for the next one, so one round trip to the
// database serves all of them, however many there are. The reads run on a thread of their own,
// so a fetch may also wait without holding a thread (whenCurrent).
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace corvada::service {

class SharedVersionReads {
public:
    using Versions = std::unordered_map<std::string, long long>;
    // Reads the versions of the given ids from the store (those it has); may throw.
    using Lookup = std::function<Versions(const std::vector<std::string>& ids)>;
    // The id's version (nullopt when the store has no such id), or what the lookup threw.
    using Done = std::function<void(std::optional<long long> version, std::exception_ptr error)>;

    explicit SharedVersionReads(Lookup lookup);
    ~SharedVersionReads();  // callers still waiting hear an error
    SharedVersionReads(const SharedVersionReads&) = delete;
    SharedVersionReads& operator=(const SharedVersionReads&) = delete;

    // Calls done once, on the reads' thread, with id's version from a lookup that began after
    // this call did. done must be quick: the next lookup waits for it.
    void whenCurrent(const std::string& id, Done done);
    // The same, waiting for it; throws what the lookup threw.
    std::optional<long long> current(const std::string& id);
    unsigned long long lookups() const;  // run so far

private:
    struct Waiter {
        std::string id;
        Done done;
    };
    void run();

    Lookup lookup_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Waiter> next_;  // joined since the last lookup began
    bool stopping_ = false;
    unsigned long long lookups_ = 0;
    std::thread thread_;
};

}  // namespace corvada::service
