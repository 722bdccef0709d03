#include "service/pgstore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "service/schema.h"

namespace corvada::service {
namespace {

using Clock = std::chrono::steady_clock;

// PostgreSQL type ids of the columns the service reads (pg_type.h).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23;

// SQLSTATEs after which the whole transaction may simply run again.
bool lostRace(const std::string& state) {
    return state == "40001" || state == "40P01" || state == "23505";
}

class PgError : public StoreError {
public:
    PgError(const std::string& what, std::string state)
        : StoreError(what), state_(std::move(state)) {}
    const std::string& state() const { return state_; }

private:
    std::string state_;
};

[[noreturn]] void fail(PGconn* conn, PGresult* result, const std::string& what) {
    std::string state, message = PQerrorMessage(conn);
    if (result) {
        if (const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE)) state = s;
        if (const char* m = PQresultErrorMessage(result); m && *m) message = m;
        PQclear(result);
    }
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw PgError(what + ": " + message, state);
}

// "?" and "?N" parameters as PostgreSQL writes them ("$k", "$N"); quoted text is left alone.
std::string postgresParameters(const char* sql) {
    std::string out;
    int next = 1;
    bool quoted = false;
    for (const char* p = sql; *p; ++p) {
        if (*p == '\'') quoted = !quoted;
        if (*p != '?' || quoted) {
            out += *p;
            continue;
        }
        out += '$';
        if (p[1] >= '0' && p[1] <= '9') {
            while (p[1] >= '0' && p[1] <= '9') out += *++p;
        } else {
            out += std::to_string(next++);
        }
    }
    return out;
}

long long bigEndian(const char* bytes, int length) {
    unsigned long long value = 0;
    for (int i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    if (length < 8 && length > 0 && (static_cast<unsigned char>(bytes[0]) & 0x80))
        value |= ~0ULL << (8 * length);  // sign-extend int2 and int4
    return static_cast<long long>(value);
}

}  // namespace

// This process's own sessions, each named by its backend's process id and start time: an id
// alone may name another session once this one has ended (process ids wrap), and a pooled
// connection learns that its session ended only when it next looks. With the start time the
// name cannot pass to another session.
struct OwnBackends {
    void add(const std::string& session) {
        std::lock_guard lock(mutex);
        sessions.insert(session);
    }
    void remove(const std::string& session) {
        std::lock_guard lock(mutex);
        sessions.erase(session);
    }
    std::string list() const {  // "pid@start,pid@start"
        std::lock_guard lock(mutex);
        std::string text;
        for (const auto& session : sessions) text += (text.empty() ? "" : ",") + session;
        return text;
    }
    mutable std::mutex mutex;
    std::unordered_set<std::string> sessions;
};

namespace {

// How the statements below name a session (see OwnBackends).
constexpr const char* kSessionName =
    "a.pid::text || '@' || extract(epoch FROM a.backend_start)::text";

// Every connection gives up on a server that does not let it connect, or stops answering at
// the network's level, within seconds instead of the system's minutes (TCP only; the URI may
// say otherwise).
constexpr const char* kConnectDefaults[][2] = {
    {"connect_timeout", "5"},  {"keepalives", "1"},       {"keepalives_idle", "5"},
    {"keepalives_interval", "2"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "10000"}};

// A statement of the instance's lock or of the version reads waits at most this long (for a
// lock or for the server), so neither thread can stay stuck behind one.
constexpr const char* kBoundedStatements = "; SET statement_timeout = 5000; SET lock_timeout = 5000";

}  // namespace

struct PgConnectionRole {
    const char* applicationName = nullptr;
    bool bounded = false;  // statements with a time limit (the instance's lock, version reads)
};

class PgConnection : public Connection {
public:
    explicit PgConnection(const std::string& uri, PgConnectionRole role = {},
                          std::shared_ptr<OwnBackends> own = nullptr)
        : conn_(open(uri, role.applicationName)), own_(std::move(own)) {
        // Closed whatever fails from here on: a destructor does not run for a throwing
        // constructor.
        std::unique_ptr<PGconn, decltype(&PQfinish)> guard(conn_, &PQfinish);
        std::string setup = "SET client_min_messages = warning";
        if (role.bounded) setup += kBoundedStatements;
        // And the session's name, in the same round trip.
        setup.append("; SELECT ").append(kSessionName).append(
            " FROM pg_stat_activity a WHERE a.pid = pg_backend_pid()");
        PGresult* result = PQexec(conn_, setup.c_str());
        if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1)
            fail(conn_, result, "cannot set up a connection");
        session_ = PQgetvalue(result, 0, 0);
        PQclear(result);
        if (own_) own_->add(session_);
        guard.release();
    }
    ~PgConnection() override {
        if (own_) own_->remove(session_);
        PQfinish(conn_);
    }

    void exec(const char* sql) override {
        PGresult* result = deadline_ ? awaitResult(PQsendQuery(conn_, sql) == 1, "exec")
                                     : PQexec(conn_, sql);
        auto status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(conn_, result, "exec");
        PQclear(result);
    }
    Statement prepare(const char* sql) override;
    long long changes() const override { return changes_; }
    bool broken() const { return abandoned_ || PQstatus(conn_) != CONNECTION_OK; }

    // From here on every statement must be answered by this time (none: as long as it takes).
    // A statement that is not is given up on, and so is the connection, whatever the server
    // still does with it: closing it ends its transaction.
    void setDeadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
    bool hasDeadline() const { return deadline_.has_value(); }

    // The result of what was just sent (the first failure or the last result of several
    // statements), awaited until the deadline.
    PGresult* awaitResult(bool sent, const char* what) {
        if (abandoned_) throw StoreError(std::string(what) + ": the connection was given up on");
        if (!sent) fail(conn_, nullptr, what);
        PGresult* kept = nullptr;
        while (true) {
            while (PQisBusy(conn_)) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
                pollfd p{PQsocket(conn_), POLLIN, 0};
                const int ready =
                    left.count() > 0
                        ? ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)))
                        : 0;
                if (ready < 0 && errno == EINTR) continue;
                if (ready <= 0) {
                    PQclear(kept);
                    abandoned_ = true;
                    throw StoreError(std::string(what) + ": no answer within the time limit");
                }
                if (PQconsumeInput(conn_) != 1) break;  // PQgetResult reports it
            }
            PGresult* next = PQgetResult(conn_);
            if (!next) break;
            if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
                PQclear(next);
                continue;
            }
            PQclear(kept);
            kept = next;
        }
        return kept;
    }
    // An idle connection has nothing to read: anything there is the server ending the session
    // (a restart or a crash closes it, after a FATAL message), so the connection is of no use.
    bool stillOpen() const {
        if (broken() || PQsocket(conn_) < 0) return false;
        pollfd p{PQsocket(conn_), POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

    // The server-side statement for this text, prepared once per connection.
    const std::string& prepared(const char* sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        std::string name = "s" + std::to_string(statements_.size());
        const std::string text = postgresParameters(sql);
        PGresult* result =
            deadline_ ? awaitResult(PQsendPrepare(conn_, name.c_str(), text.c_str(), 0, nullptr) == 1, "prepare")
                      : PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
        if (PQresultStatus(result) != PGRES_COMMAND_OK) fail(conn_, result, "prepare");
        PQclear(result);
        return statements_.emplace(sql, std::move(name)).first->second;
    }
    PGconn* handle() { return conn_; }
    // "pid@start", as the statements name sessions.
    const std::string& session() const { return session_; }
    void setChanges(long long n) { changes_ = n; }

private:
    static PGconn* open(const std::string& uri, const char* applicationName) {
        // The defaults first: the URI, expanded where "dbname" stands, overrides them; the
        // role's application_name comes last and holds.
        std::vector<const char*> keys, values;
        for (const auto& [key, value] : kConnectDefaults) {
            keys.push_back(key);
            values.push_back(value);
        }
        keys.push_back("dbname");
        values.push_back(uri.c_str());
        if (applicationName) {
            keys.push_back("application_name");
            values.push_back(applicationName);
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            std::string message = conn ? PQerrorMessage(conn) : "out of memory";
            PQfinish(conn);
            while (!message.empty() && message.back() == '\n') message.pop_back();
            throw StoreError("cannot connect: " + message);
        }
        return conn;
    }

    PGconn* conn_;
    std::shared_ptr<OwnBackends> own_;
    std::string session_;
    std::unordered_map<std::string, std::string> statements_;
    long long changes_ = 0;
    std::optional<Clock::time_point> deadline_;
    bool abandoned_ = false;
};

namespace {

class PgStatement : public Statement::Engine {
public:
    PgStatement(PgConnection& connection, const char* sql)
        : connection_(connection), name_(connection.prepared(sql)) {}
    ~PgStatement() override { PQclear(result_); }

    // Numbers go as text (PostgreSQL converts them to whatever type the parameter has);
    // texts and blobs as their bytes, unconverted.
    void bindText(int index, const std::string& text) override { set(index, text, 1); }
    void bindInteger(int index, long long number) override {
        set(index, std::to_string(number), 0);
    }
    void bindBlob(int index, const std::string& bytes) override { set(index, bytes, 1); }
    void bindNull(int index) override {
        set(index, "", 0);
        nulls_.resize(values_.size(), false);
        nulls_[static_cast<std::size_t>(index - 1)] = true;
    }

    bool step() override {
        if (!executed_) execute();
        return ++row_ < PQntuples(result_);
    }
    std::string bytes(int column) const override {
        return std::string(PQgetvalue(result_, row_, column),
                           static_cast<std::size_t>(PQgetlength(result_, row_, column)));
    }
    long long integer(int column) const override {
        if (isNull(column)) return 0;
        const char* value = PQgetvalue(result_, row_, column);
        switch (PQftype(result_, column)) {
        case kInt8: return bigEndian(value, 8);
        case kInt4: return bigEndian(value, 4);
        case kInt2: return bigEndian(value, 2);
        case kBool: return value[0] != 0;
        default: throw StoreError("column " + std::to_string(column) + " is not an integer");
        }
    }
    bool isNull(int column) const override { return PQgetisnull(result_, row_, column) == 1; }

private:
    void set(int index, std::string value, int format) {
        auto at = static_cast<std::size_t>(index - 1);
        if (values_.size() <= at) {
            values_.resize(at + 1);
            formats_.resize(at + 1, 0);
        }
        values_[at] = std::move(value);
        formats_[at] = format;
        if (at < nulls_.size()) nulls_[at] = false;
    }

    void execute() {
        executed_ = true;
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            values.push_back(i < nulls_.size() && nulls_[i] ? nullptr : values_[i].data());
            lengths.push_back(static_cast<int>(values_[i].size()));
        }
        PGconn* conn = connection_.handle();
        const auto count = static_cast<int>(values.size());
        result_ = connection_.hasDeadline()
                      ? connection_.awaitResult(
                            PQsendQueryPrepared(conn, name_.c_str(), count, values.data(),
                                                lengths.data(), formats_.data(), 1) == 1,
                            "step")
                      : PQexecPrepared(conn, name_.c_str(), count, values.data(), lengths.data(),
                                       formats_.data(), 1);
        auto status = PQresultStatus(result_);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            PGresult* failed = result_;
            result_ = nullptr;
            fail(conn, failed, "step");
        }
        const char* tuples = PQcmdTuples(result_);
        connection_.setChanges(*tuples ? std::atoll(tuples) : 0);
    }

    PgConnection& connection_;
    const std::string& name_;
    std::vector<std::string> values_;
    std::vector<int> formats_;
    std::vector<bool> nulls_;
    PGresult* result_ = nullptr;
    bool executed_ = false;
    int row_ = -1;
};

}  // namespace

Statement PgConnection::prepare(const char* sql) {
    return Statement(std::make_unique<PgStatement>(*this, sql));
}

std::string displayedLocation(const std::string& uri) {
    auto scheme = uri.find("://");
    if (scheme == std::string::npos) return uri;
    std::string rest = uri.substr(scheme + 3);
    rest = rest.substr(0, rest.find('?'));
    auto at = rest.find('@');
    if (at != std::string::npos && at < rest.find('/')) rest = rest.substr(at + 1);
    return uri.substr(0, scheme + 3) + rest;
}

PgStore::PgStore(std::string uri)
    : uri_(std::move(uri)), name_(displayedLocation(uri_)),
      ownBackends_(std::make_shared<OwnBackends>()) {
    try {
        attempt("BEGIN", [](Connection& db) { migrateSchema(db, Dialect::Postgresql); }, false);
    } catch (const StoreError& e) {
        idle_.clear();
        throw StoreError("store " + name_ + ": " + e.what(), e.code());
    }
}

PgStore::~PgStore() { stopServing(); }

std::unique_ptr<PgConnection> PgStore::acquire() {
    {
        std::lock_guard lock(mutex_);
        while (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            // Checked before use, so a database restart costs no request an error: the
            // connections it ended are dropped here and a fresh one is opened instead.
            if (connection->stillOpen()) return connection;
        }
    }
    return std::make_unique<PgConnection>(uri_, PgConnectionRole{}, ownBackends_);
}

void PgStore::dropEndedIdle() {
    std::vector<std::unique_ptr<PgConnection>> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto it = idle_.begin(); it != idle_.end();) {
            if ((*it)->stillOpen()) {
                ++it;
                continue;
            }
            ended.push_back(std::move(*it));
            it = idle_.erase(it);
        }
    }
    // The version reads' connection too, unless a read is using it (then the read finds out).
    if (std::unique_lock latest(latestMutex_, std::try_to_lock); latest && latest_ && !latest_->stillOpen())
        ended.push_back(std::move(latest_));
    // ended closes them here, outside the locks.
}

std::string PgStore::ownSessions() const { return ownBackends_->list(); }

void PgStore::release(std::unique_ptr<PgConnection> connection) {
    if (connection->broken()) return;  // a new one is opened when needed
    connection->setDeadline(std::nullopt);
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
}

bool PgStore::attempt(const char* begin, const std::function<void(Connection&)>& fn,
                      bool retryable, std::optional<std::chrono::steady_clock::time_point> deadline) {
    auto connection = acquire();
    connection->setDeadline(deadline);
    try {
        runTransaction(*connection, begin, fn);
    } catch (const PgError& e) {
        release(std::move(connection));
        if (retryable && lostRace(e.state())) return true;
        throw;
    } catch (...) {
        release(std::move(connection));
        throw;
    }
    release(std::move(connection));
    return false;
}

namespace {

// The advisory lock serving instances share: the first key names Corvada, the second the
// schema, so stores in other schemas of the database are not counted.
constexpr long long kInstanceKey = 1131377270;
// A check that found no other instance vouches for this long from when it began; an instance
// writes nothing until its lock has been held for three times as long, so any check another
// instance began after it took the lock sees it before it acknowledges a change.
constexpr auto kSoleWindow = std::chrono::milliseconds(100);
constexpr auto kSoleCheckEvery = std::chrono::milliseconds(20);
constexpr auto kSettle = 3 * kSoleWindow;

// The instance's lock was gone when a write checked it: the write waits for a new one.
class InstanceLockLost : public StoreError {
public:
    InstanceLockLost() : StoreError("this instance's lock on the store was lost") {}
};

}  // namespace

struct PgStore::Instances {
    std::function<void()> becameSole;
    // The statements' texts, made once from the schema's key.
    std::string keys;       // the shared lock's keys, "1131377270, <schema>"
    // Others' holds of that lock ($1: this process's backends), and whether the instance's own
    // session ($2) holds it; one text for any set of backends, so it is prepared once.
    std::string soleCheck;
    std::string writeCheck; // a write's: takes the shared lock, tries the instance's own ($1)
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool relock = false;                       // a write found the lock gone
    int lockBackend = 0;                       // this instance's own lock; 0 while none is held
    Clock::time_point lockedAt;
    std::atomic<bool> sole{false};
    std::atomic<Clock::rep> soleCheckBegan{0};
    std::thread watch;
};

void PgStore::serveAsInstance(std::function<void()> becameSole) {
    if (instances_) return;
    auto instances = std::make_unique<Instances>();
    instances->becameSole = std::move(becameSole);
    PgConnection probe(uri_, {nullptr, true});
    auto key = probe.prepare("SELECT (hashtext(current_schema()) & 2147483647)::bigint");
    key.step();
    const std::string schema = std::to_string(key.integer(0));
    instances->keys = std::to_string(kInstanceKey) + ", " + schema;
    // A lock is this process's own only when its session (id and start) is one of its own.
    instances->soleCheck = "SELECT count(*) FILTER (WHERE coalesce(";
    instances->soleCheck.append(kSessionName)
        .append(", '') <> ALL (string_to_array(?1::text, ','))), count(*) FILTER (WHERE "
                "l.pid = ?2::int AND l.granted) FROM pg_locks l LEFT JOIN pg_stat_activity a "
                "ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.classid = ")
        .append(std::to_string(kInstanceKey))
        .append(" AND l.objid = ")
        .append(schema)
        .append(" AND l.objsubid = 2");
    instances->writeCheck = "SELECT pg_try_advisory_xact_lock(" +
                            std::to_string(kInstanceKey + 1) +
                            ", ?1::int) FROM (SELECT pg_advisory_xact_lock_shared(" +
                            instances->keys + ")) AS taken";
    instances_ = std::move(instances);
    instances_->watch = std::thread([this] { watchInstances(); });
}

void PgStore::stopServing() {
    if (!instances_) return;
    {
        std::lock_guard lock(instances_->mutex);
        instances_->stopping = true;
    }
    instances_->changed.notify_all();
    instances_->watch.join();
    instances_.reset();
}

bool PgStore::sole() const {
    if (!instances_ || !instances_->sole) return false;
    Clock::time_point began(Clock::duration(instances_->soleCheckBegan.load()));
    return Clock::now() - began < kSoleWindow;
}

// Holds this instance's lock on a connection of its own (taken again when the database ended
// it) and looks for other instances' locks, session-long or held by a write under way.
void PgStore::watchInstances() {
    Instances& in = *instances_;
    std::unique_ptr<PgConnection> holder;
    Clock::time_point lastSole{};
    auto setLock = [&](int backend) {
        std::lock_guard lock(in.mutex);
        in.lockBackend = backend;
        in.lockedAt = Clock::now();
        in.relock = false;
        in.changed.notify_all();
    };
    std::unique_lock lock(in.mutex);
    while (!in.stopping) {
        bool relock = in.relock;
        lock.unlock();
        auto began = Clock::now();
        try {
            if (relock || !holder || !holder->stillOpen()) {
                in.sole = false;
                setLock(0);
                holder.reset();
                holder = std::make_unique<PgConnection>(uri_, PgConnectionRole{kInstanceLockName, true},
                                                        ownBackends_);
                holder->exec(("SELECT pg_advisory_lock_shared(" + in.keys + ")").c_str());
                // And a lock of this instance's own, which a write tries to take: it cannot
                // while this session holds it, so failing to take it proves the session lives.
                static thread_local std::minstd_rand pick(std::random_device{}());
                int own = 0;
                for (int tries = 0; own == 0 && tries < 16; ++tries) {
                    int candidate = std::uniform_int_distribution<int>(1, 2147483647)(pick);
                    auto taken = holder->prepare(("SELECT pg_try_advisory_lock(" +
                                                  std::to_string(kInstanceKey + 1) + ", " +
                                                  std::to_string(candidate) + ")").c_str());
                    if (taken.step() && taken.integer(0) != 0) own = candidate;
                }
                if (own == 0) throw StoreError("cannot take an instance lock of its own");
                setLock(own);
                began = Clock::now();
            }
            // Pooled connections whose sessions the database ended leave the list now, not when
            // they are next taken.
            dropEndedIdle();
            auto check = holder->prepare(in.soleCheck.c_str());
            check.bind(1, ownBackends_->list())
                .bind(2, static_cast<long long>(PQbackendPID(holder->handle())));
            check.step();
            // The session lives but no longer holds the lock: it is taken again, on a new one.
            if (check.integer(1) != 1) throw StoreError("this instance's lock is no longer held");
            const bool alone = check.integer(0) == 0 && check.integer(1) == 1;
            if (alone) {
                // A gap of a whole window may have hidden another instance's whole life: what
                // the cache holds from before is not to be trusted alone.
                if (!in.sole || began - lastSole >= kSoleWindow) in.becameSole();
                lastSole = began;
                in.soleCheckBegan = began.time_since_epoch().count();
                in.sole = true;
            } else {
                in.sole = false;
            }
        } catch (const StoreError&) {
            in.sole = false;
            holder.reset();
            setLock(0);
        }
        lock.lock();
        in.changed.wait_for(lock, kSoleCheckEvery, [&] { return in.stopping || in.relock; });
    }
    in.sole = false;
}

// Waits until this instance's lock has been held long enough for every other instance to have
// seen it; the key of the instance's own lock.
int PgStore::awaitInstanceLock(Clock::time_point limit) {
    Instances& in = *instances_;
    std::unique_lock lock(in.mutex);
    while (true) {
        if (in.lockBackend != 0 && !in.relock) {
            auto settled = in.lockedAt + kSettle;
            if (Clock::now() >= settled) return in.lockBackend;
            if (settled > limit) throw StoreError("this instance's lock on the store is too new");
            in.changed.wait_until(lock, settled);
            continue;
        }
        if (in.changed.wait_until(lock, limit) == std::cv_status::timeout)
            throw StoreError("this instance holds no lock on the store");
    }
}

// While the store serves, a write is answered within its time limit from its call, whatever it
// waits for: the writes before it, the instance's lock, a connection, the statements, a retry.
// No wait of its own outlasts it, so a database that comes back finds no queue of writes still
// waiting for what it was before. (The operator's tools, such as migrate-store's one large
// write, take as long as they need.)
void PgStore::write(const std::function<void(Connection&)>& fn, const WriteHooks& hooks) {
    constexpr int kAttempts = 64;
    std::optional<Clock::time_point> deadline;
    if (instances_) deadline = Clock::now() + timeLimit_;
    const auto tooLong = [&] {
        return StoreError("the write was not done within " +
                          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(timeLimit_).count()) +
                          " ms");
    };
    std::unique_lock lock(writeMutex_, std::defer_lock);
    if (!deadline)
        lock.lock();
    else if (!lock.try_lock_until(*deadline))
        throw tooLong();
    if (hooks.before) hooks.before();
    try {
        thread_local std::minstd_rand jitter(std::random_device{}());
        int ownKey = instances_ ? awaitInstanceLock(*deadline) : 0;
        // Another instance sees this write's lock for as long as it runs, and it commits only
        // while this instance's own lock still holds: so no instance can find itself alone
        // between a write of this one and its acknowledgement.
        auto holding = [&](Connection& db) {
            if (ownKey != 0) {
                auto held = db.prepare(instances_->writeCheck.c_str());
                held.bind(1, static_cast<long long>(ownKey));
                if (!held.step() || held.integer(0) != 0) throw InstanceLockLost();
            }
            fn(db);
        };
        for (int i = 1;; ++i) {
            std::string begin = "BEGIN ISOLATION LEVEL SERIALIZABLE";
            if (deadline) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
                if (left.count() <= 0) throw tooLong();
                // The server ends a statement still running at the deadline too (its locks go).
                begin += "; SET LOCAL statement_timeout = " + std::to_string(left.count());
            }
            try {
                if (!attempt(begin.c_str(), holding, i < kAttempts, deadline)) break;
            } catch (const InstanceLockLost&) {
                if (i >= kAttempts) throw;
                {
                    std::lock_guard relock(instances_->mutex);
                    if (instances_->lockBackend == ownKey) instances_->relock = true;
                }
                instances_->changed.notify_all();
                ownKey = awaitInstanceLock(*deadline);
                continue;
            }
            {
                std::lock_guard count(mutex_);
                ++retries_;
            }
            // Instances that collided wait different times before they try again.
            auto most = 1 << std::min(i, 6);
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<int>(0, most * 250)(jitter)));
        }
    } catch (...) {
        if (hooks.after) hooks.after(false);
        throw;
    }
    if (hooks.after) hooks.after(true);
}

// While the store serves, a read is bounded as a write is: its statements are awaited, and run,
// no longer than the time left.
void PgStore::read(const std::function<void(Connection&)>& fn) {
    constexpr const char* kBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    if (!instances_) {
        attempt(kBegin, fn, false);
        return;
    }
    const auto deadline = Clock::now() + timeLimit_;
    const auto limit = std::chrono::ceil<std::chrono::milliseconds>(timeLimit_).count();
    char begin[128];
    std::snprintf(begin, sizeof begin, "%s; SET LOCAL statement_timeout = %lld", kBegin,
                  static_cast<long long>(limit));
    attempt(begin, fn, false, deadline);
}

void PgStore::readLatest(const std::function<void(Connection&)>& fn) {
    std::lock_guard lock(latestMutex_);
    for (int attempt = 1;; ++attempt) {
        try {
            if (!latest_ || !latest_->stillOpen())
                latest_ = std::make_unique<PgConnection>(uri_, PgConnectionRole{kLatestReadsName, true},
                                                          ownBackends_);
            fn(*latest_);  // no BEGIN: every statement is a transaction of its own
            return;
        } catch (const StoreError&) {
            // A statement that failed on a healthy connection fails again; one whose
            // connection died (the database ended the session) gets a fresh connection.
            if (attempt == 2 || (latest_ && !latest_->broken())) throw;
            latest_.reset();
        }
    }
}

long long PgStore::retries() const {
    std::lock_guard lock(mutex_);
    return retries_;
}

}  // namespace corvada::service
