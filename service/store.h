#pragma once
// The service's store: one interface, two engines. An embedded SQLite file (the default: one
// service process) or a PostgreSQL database that several service instances share. Endpoints
// write their SQL once, in the subset both engines read the same way: "?" or "?N" parameters,
// no engine-specific functions. Writes of one process run one at a time (the index cache
// relies on it); across processes the PostgreSQL store makes them serializable.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace corvada::service {

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what, int code = 0)
        : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }  // the engine's error code (SQLite's), 0 when none

private:
    int code_;
};

// One prepared statement. Columns of integer type are read with integer(), text and binary
// ones with text() or blob() (both give the stored bytes unchanged).
class Statement {
public:
    struct Engine {
        virtual ~Engine() = default;
        virtual void bindText(int index, const std::string& text) = 0;
        virtual void bindInteger(int index, long long number) = 0;
        virtual void bindBlob(int index, const std::string& bytes) = 0;
        virtual void bindNull(int index) = 0;
        virtual bool step() = 0;
        virtual std::string bytes(int column) const = 0;
        virtual long long integer(int column) const = 0;
        virtual bool isNull(int column) const = 0;
    };
    explicit Statement(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}

    Statement& bind(int index, const std::string& text) {
        engine_->bindText(index, text);
        return *this;
    }
    Statement& bind(int index, long long number) {
        engine_->bindInteger(index, number);
        return *this;
    }
    Statement& bindBlob(int index, const std::string& bytes) {
        engine_->bindBlob(index, bytes);
        return *this;
    }
    Statement& bindNull(int index) {
        engine_->bindNull(index);
        return *this;
    }
    bool step() { return engine_->step(); }  // true while a row is available
    std::string text(int column) const { return engine_->bytes(column); }
    std::string blob(int column) const { return engine_->bytes(column); }
    long long integer(int column) const { return engine_->integer(column); }
    bool isNull(int column) const { return engine_->isNull(column); }

private:
    std::unique_ptr<Engine> engine_;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual void exec(const char* sql) = 0;
    virtual Statement prepare(const char* sql) = 0;
    virtual long long changes() const = 0;  // rows changed by the last statement
};

// Runs fn between begin and COMMIT on connection. When anything fails the transaction is rolled
// back and the first error propagates (a rollback that fails too changes nothing: the
// connection has no transaction open any more, or is gone).
void runTransaction(Connection& connection, const char* begin,
                    const std::function<void(Connection&)>& fn);

// Work a writer does in the same turn as its transaction: before it begins and after it ends
// (committed or not), with no other write of this process in between.
struct WriteHooks {
    std::function<void()> before;
    std::function<void(bool committed)> after;
};

class Store {
public:
    virtual ~Store() = default;
    // fn runs inside a write transaction; an exception rolls back and propagates. fn may run
    // more than once (a PostgreSQL store retries a transaction that lost a race with another
    // instance), so it sets every result it reports on each run.
    virtual void write(const std::function<void(Connection&)>& fn,
                       const WriteHooks& hooks = {}) = 0;
    // fn runs inside a read transaction: one consistent snapshot.
    virtual void read(const std::function<void(Connection&)>& fn) = 0;
    // fn runs outside any transaction, so each of its statements sees everything committed
    // before that statement began (a snapshot of a transaction may be older). fn may run
    // again after the connection failed, and must only read.
    virtual void readLatest(const std::function<void(Connection&)>& fn) { read(fn); }
    // The store's name for messages: the file, or the URI without its password.
    virtual const std::string& path() const = 0;
    // True when other processes may change forums behind this one's back (several instances
    // on one database), so what this process caches needs checking against the store.
    virtual bool shared() const = 0;
    // On a shared store: joins the instances that serve it, so this process can tell when it
    // is the only one (sole()). becameSole runs on a thread of the store each time this process
    // becomes the only instance again, before sole() says so. stopServing leaves; it is called
    // before what becameSole uses goes.
    virtual void serveAsInstance(std::function<void()> becameSole) { (void)becameSole; }
    virtual void stopServing() {}
    // True while no other process can change forums behind this one's back: always on a store
    // no other process shares; on a shared one while a check that began moments ago found no
    // other instance.
    virtual bool sole() const { return !shared(); }
};

// Seconds since 1970-01-01 UTC.
long long unixNow();

}  // namespace corvada::service
