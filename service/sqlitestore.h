#pragma once
// The embedded store: one SQLite file in WAL mode, a small pool of connections (one per
// concurrently served request) and transactions. Writes run inside BEGIN IMMEDIATE and one at
// a time in this process (SQLite admits one writer anyway), so two requests that change the
// same rows are serialised and each sees the other's result, and what a writer does after its
// commit happens in commit order. A connection that fails in a way a new one may not (the file
// was read-only, an I/O error) is dropped instead of pooled, so the store recovers by itself.
#include <mutex>
#include <vector>

#include "service/store.h"

struct sqlite3;

namespace corvada::service {

class SqliteConnection;

class SqliteStore : public Store {
public:
    // Opens (creating when missing) the store at path and brings its schema up to date.
    // Throws StoreError with a readable text naming the file when that fails.
    explicit SqliteStore(std::string path);
    ~SqliteStore() override;

    void write(const std::function<void(Connection&)>& fn, const WriteHooks& hooks = {}) override;
    void read(const std::function<void(Connection&)>& fn) override;
    const std::string& path() const override { return path_; }
    bool shared() const override { return false; }

private:
    std::unique_ptr<SqliteConnection> acquire(bool forWriting);
    void release(std::unique_ptr<SqliteConnection> connection);
    void transaction(const char* begin, const std::function<void(Connection&)>& fn);

    std::string path_;
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqliteConnection>> idle_;
};

}  // namespace corvada::service
