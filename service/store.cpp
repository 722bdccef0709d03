#include "service/store.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string_view>

namespace corvada::service {
namespace {

// Version 1 of the schema. Balances carry a CHECK so no code path can leave one negative.
// Forum ids are unique regardless of letter case (they name folders on case-insensitive
// disks) but are looked up exactly.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS quib_codes(
  code TEXT PRIMARY KEY,
  quibs INTEGER NOT NULL CHECK (quibs > 0),
  minted_at INTEGER NOT NULL,
  spent_at INTEGER,
  spent_for TEXT);
CREATE TABLE IF NOT EXISTS forums(
  id TEXT PRIMARY KEY,
  phash TEXT NOT NULL,
  description TEXT NOT NULL,
  min_fee_rupees INTEGER NOT NULL,
  hide_limit INTEGER NOT NULL,
  email TEXT NOT NULL,
  upi TEXT NOT NULL,
  creator_uhash TEXT NOT NULL,
  balance INTEGER NOT NULL CHECK (balance >= 0),
  setup_due INTEGER NOT NULL CHECK (setup_due >= 0),
  membership_stopped INTEGER NOT NULL DEFAULT 0,
  paused INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS forums_id_any_case ON forums(id COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS members(
  forum_id TEXT NOT NULL REFERENCES forums(id),
  uhash TEXT NOT NULL,
  number INTEGER NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('editor', 'viewer')),
  email TEXT NOT NULL,
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (forum_id, uhash),
  UNIQUE (forum_id, number));
CREATE TABLE IF NOT EXISTS posts(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  forum_id TEXT NOT NULL REFERENCES forums(id),
  author TEXT NOT NULL,
  tags TEXT NOT NULL,
  title TEXT NOT NULL,
  cid TEXT NOT NULL,
  posted_at INTEGER NOT NULL,
  UNIQUE (forum_id, cid));
CREATE TABLE IF NOT EXISTS pin_tokens(
  token TEXT PRIMARY KEY,
  forum_id TEXT NOT NULL,
  uhash TEXT NOT NULL,
  issued_at INTEGER NOT NULL,
  used_at INTEGER);
CREATE TABLE IF NOT EXISTS blobs(
  cid TEXT PRIMARY KEY,
  data BLOB NOT NULL,
  stored_at INTEGER NOT NULL);
PRAGMA user_version = 1;
)sql";

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"),
                     db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM);
}

// Failures after which this connection should not be used again; a new one may succeed (the
// file became writable again, a disk came back).
bool spoilsConnection(int code) {
    switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FULL:
    case SQLITE_PROTOCOL: return true;
    default: return false;
    }
}

// SQLite creates the -wal and -shm files with the mode of the database file. Opened while the
// file was read-only, they stay read-only after the file is writable again, and every later
// writer fails; give them back the write permission the file has now.
void alignSideFileModes(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0 || !(file.st_mode & S_IWUSR)) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = path + suffix;
        struct stat sideStat {};
        if (stat(side.c_str(), &sideStat) == 0 && !(sideStat.st_mode & S_IWUSR))
            chmod(side.c_str(), (sideStat.st_mode | (file.st_mode & 0666)) & 07777);
    }
}

bool exists(const std::string& path) {
    struct stat any {};
    return stat(path.c_str(), &any) == 0;
}

}  // namespace

long long unixNow() { return static_cast<long long>(std::time(nullptr)); }

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, const std::string& text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Statement& Statement::bind(int index, long long number) {
    if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Statement& Statement::bindBlob(int index, const std::string& bytes) {
    if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

std::string Statement::text(int column) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

std::string Statement::blob(int column) const {
    auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

long long Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Connection::Connection(const std::string& path) {
    alignSideFileModes(path);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("cannot open " + path + ": " + message, SQLITE_CANTOPEN);
    }
    // Concurrent writers wait for each other instead of failing at once.
    sqlite3_busy_timeout(db_, 10000);
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA synchronous = NORMAL");
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw StoreError(text, sqlite3_extended_errcode(db_));
    }
}

Store::Store(std::string path) : path_(std::move(path)) {
    bool hadWal = exists(path_ + "-wal"), hadShm = exists(path_ + "-shm");
    try {
        auto connection = std::make_unique<Connection>(path_);
        connection->exec("PRAGMA journal_mode = WAL");
        connection->exec(kSchema);
        release(std::move(connection));
    } catch (const StoreError& e) {
        idle_.clear();
        // Side files this failed attempt created hold nothing, and with the mode of a
        // read-only file they would break the next start.
        if (!hadWal) std::remove((path_ + "-wal").c_str());
        if (!hadShm) std::remove((path_ + "-shm").c_str());
        std::string what = e.what();
        if (what.find(path_) == std::string::npos) what = "store " + path_ + ": " + what;
        throw StoreError(what, e.code());
    }
}

Store::~Store() = default;

std::unique_ptr<Connection> Store::acquire(bool forWriting) {
    std::unique_ptr<Connection> connection;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // A connection opened while the file was read-only stays read-only: open a new one.
    if (connection && !(forWriting && connection->readOnly())) return connection;
    return std::make_unique<Connection>(path_);
}

void Store::release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
}

void Store::transaction(const char* begin, const std::function<void(Connection&)>& fn) {
    auto connection = acquire(begin != std::string_view("BEGIN"));
    try {
        connection->exec(begin);
        try {
            fn(*connection);
            connection->exec("COMMIT");
        } catch (...) {
            try {
                connection->exec("ROLLBACK");
            } catch (const StoreError&) {
                // Nothing was open any more (SQLite already rolled back); the first error wins.
            }
            throw;
        }
    } catch (const StoreError& e) {
        if (!spoilsConnection(e.code())) release(std::move(connection));
        throw;
    } catch (...) {
        release(std::move(connection));
        throw;
    }
    release(std::move(connection));
}

void Store::write(const std::function<void(Connection&)>& fn, const WriteHooks& hooks) {
    std::lock_guard lock(writeMutex_);
    if (hooks.before) hooks.before();
    try {
        transaction("BEGIN IMMEDIATE", fn);
    } catch (...) {
        if (hooks.after) hooks.after(false);
        throw;
    }
    if (hooks.after) hooks.after(true);
}

void Store::read(const std::function<void(Connection&)>& fn) { transaction("BEGIN", fn); }

}  // namespace corvada::service
