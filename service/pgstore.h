#pragma once
// The shared store: a PostgreSQL database (libpq) that several service instances use at once.
// Write transactions are SERIALIZABLE and run again when PostgreSQL reports that one lost a
// race with another instance (serialization failure, deadlock, or a unique key that a
// concurrent transaction took first), so the rules the SQLite store gets from its single
// writer hold across instances. Reads are REPEATABLE READ snapshots and never wait for
// writers. Within one process writes still run one at a time, as with SQLite.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "service/store.h"

namespace corvada::service {

class PgConnection;
struct OwnBackends;

class PgStore : public Store {
public:
    // uri: any libpq connection URI ("postgresql://user@host:port/db?options"). Connects,
    // brings the schema up to date; throws StoreError naming the store when that fails.
    explicit PgStore(std::string uri);
    ~PgStore() override;

    void write(const std::function<void(Connection&)>& fn, const WriteHooks& hooks = {}) override;
    void read(const std::function<void(Connection&)>& fn) override;
    // On a connection of its own (application_name "corvada-latest-reads"), opened again when
    // the database ended it: a read that fails because its connection died runs once more.
    void readLatest(const std::function<void(Connection&)>& fn) override;
    const std::string& path() const override { return name_; }
    bool shared() const override { return true; }
    void serveAsInstance(std::function<void()> becameSole) override;
    void stopServing() override;
    bool sole() const override;

    // While the store serves (serveAsInstance), how long a write or a read may take in all,
    // from its call to its answer (10 s unless set; for tests). One that would take longer
    // throws StoreError.
    void limitTime(std::chrono::milliseconds limit) { timeLimit_ = limit; }

    // How many write transactions ran again after losing a race (for tests and benchmarks).
    long long retries() const;
    // The sessions of this store's open connections, "pid@start" joined by commas; a session
    // the database ended leaves it within one look for other instances (about 20 ms) while
    // the instance serves.
    std::string ownSessions() const;

private:
    std::unique_ptr<PgConnection> acquire();
    void release(std::unique_ptr<PgConnection> connection);
    // Closes idle connections (pooled, version reads) whose sessions the database ended.
    void dropEndedIdle();
    // One attempt; true when it lost a race and may run again. With a deadline, every
    // statement of it must be answered by then.
    bool attempt(const char* begin, const std::function<void(Connection&)>& fn, bool retryable,
                 std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

    std::string uri_, name_;
    std::timed_mutex writeMutex_;
    std::chrono::steady_clock::duration timeLimit_ = std::chrono::seconds(10);
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    long long retries_ = 0;
    std::mutex latestMutex_;
    std::unique_ptr<PgConnection> latest_;

    // Serving instances hold a shared advisory lock on this store for as long as they run; an
    // instance that finds nobody else's is the only one (see service/README.md).
    struct Instances;
    // Backends of this process's own connections: their locks are not another instance's.
    std::shared_ptr<OwnBackends> ownBackends_;
    std::unique_ptr<Instances> instances_;
    void watchInstances();
    // The key of this instance's own lock, once settled; StoreError when that is not before limit.
    int awaitInstanceLock(std::chrono::steady_clock::time_point limit);
};

// The application_name of the connection readLatest uses (tests end it to show a fetch
// survives that).
inline constexpr const char* kLatestReadsName = "corvada-latest-reads";
// The application_name of the connection holding a serving instance's lock.
inline constexpr const char* kInstanceLockName = "corvada-instance";

// The URI as it may be shown: without user information and query (which may hold a password).
std::string displayedLocation(const std::string& uri);

}  // namespace corvada::service
