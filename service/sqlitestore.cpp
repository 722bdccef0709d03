#include "service/sqlitestore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <string_view>

#include "service/schema.h"

namespace corvada::service {
namespace {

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

class SqliteStatement : public Statement::Engine {
public:
    SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "prepare");
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bindText(int index, const std::string& text) override {
        if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            fail(db_, "bind");
    }
    void bindInteger(int index, long long number) override {
        if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) fail(db_, "bind");
    }
    void bindBlob(int index, const std::string& bytes) override {
        if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            fail(db_, "bind");
    }
    void bindNull(int index) override {
        if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
    }
    bool step() override {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db_, "step");
    }
    std::string bytes(int column) const override {
        // Blobs and texts alike: sqlite3_column_blob gives either unconverted.
        auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    long long integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const override {
        return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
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
    ~SqliteConnection() override { sqlite3_close(db_); }

    void exec(const char* sql) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw StoreError(text, sqlite3_extended_errcode(db_));
        }
    }
    Statement prepare(const char* sql) override {
        return Statement(std::make_unique<SqliteStatement>(db_, sql));
    }
    long long changes() const override { return sqlite3_changes64(db_); }
    bool readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

private:
    sqlite3* db_ = nullptr;
};

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {
    bool hadWal = exists(path_ + "-wal"), hadShm = exists(path_ + "-shm");
    try {
        auto connection = std::make_unique<SqliteConnection>(path_);
        // A store the service cannot write to would refuse every change it is asked for.
        if (connection->readOnly())
            throw StoreError("cannot open " + path_ + " for writing: the file is read-only",
                             SQLITE_READONLY);
        connection->exec("PRAGMA journal_mode = WAL");
        release(std::move(connection));
        transaction("BEGIN IMMEDIATE", [](Connection& db) { migrateSchema(db, Dialect::Sqlite); });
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

SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteConnection> SqliteStore::acquire(bool forWriting) {
    std::unique_ptr<SqliteConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // A connection opened while the file was read-only stays read-only: open a new one.
    if (connection && !(forWriting && connection->readOnly())) return connection;
    return std::make_unique<SqliteConnection>(path_);
}

void SqliteStore::release(std::unique_ptr<SqliteConnection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
}

void SqliteStore::transaction(const char* begin, const std::function<void(Connection&)>& fn) {
    auto connection = acquire(begin != std::string_view("BEGIN"));
    try {
        runTransaction(*connection, begin, fn);
    } catch (const StoreError& e) {
        if (!spoilsConnection(e.code())) release(std::move(connection));
        throw;
    } catch (...) {
        release(std::move(connection));
        throw;
    }
    release(std::move(connection));
}

void SqliteStore::write(const std::function<void(Connection&)>& fn, const WriteHooks& hooks) {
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

void SqliteStore::read(const std::function<void(Connection&)>& fn) { transaction("BEGIN", fn); }

}  // namespace corvada::service
