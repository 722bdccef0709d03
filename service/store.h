#pragma once
// The service's embedded store: one SQLite file in WAL mode, a small pool of connections (one
// per concurrently served request) and transactions. Writes run inside BEGIN IMMEDIATE and one
// at a time in this process (SQLite admits one writer anyway), so two requests that change the
// same rows are serialised and each sees the other's result, and what a writer does after its
// commit happens in commit order. A connection that fails in a way a new one may not (the file
// was read-only, an I/O error) is dropped instead of pooled, so the store recovers by itself.
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvada::service {

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what, int code = 0)
        : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }  // SQLite's result code, 0 when none

private:
    int code_;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text);
    Statement& bind(int index, long long number);
    Statement& bindBlob(int index, const std::string& bytes);
    bool step();  // true while a row is available; false when done
    std::string text(int column) const;
    std::string blob(int column) const;
    long long integer(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
public:
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql);
    Statement prepare(const char* sql) { return Statement(db_, sql); }
    long long changes() const { return sqlite3_changes64(db_); }
    bool readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

private:
    sqlite3* db_ = nullptr;
};

// Work a writer does in the same turn as its transaction: before it begins and after it ends
// (committed or not), with no other write of this process in between.
struct WriteHooks {
    std::function<void()> before;
    std::function<void(bool committed)> after;
};

class Store {
public:
    // Opens (creating when missing) the store at path and brings its schema up to date.
    // Throws StoreError with a readable text naming the file when that fails.
    explicit Store(std::string path);
    ~Store();

    // fn runs inside BEGIN IMMEDIATE ... COMMIT; an exception rolls back and propagates.
    void write(const std::function<void(Connection&)>& fn, const WriteHooks& hooks = {});
    // fn runs inside a read transaction: one consistent snapshot.
    void read(const std::function<void(Connection&)>& fn);

    const std::string& path() const { return path_; }

private:
    std::unique_ptr<Connection> acquire(bool forWriting);
    void release(std::unique_ptr<Connection> connection);
    void transaction(const char* begin, const std::function<void(Connection&)>& fn);

    std::string path_;
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// Seconds since 1970-01-01 UTC.
long long unixNow();

}  // namespace corvada::service
