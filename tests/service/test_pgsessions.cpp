// The PostgreSQL store's sessions: which of them the store counts as its own, connections that
// cannot be set up or whose server says nothing are closed and given up on, and a write is
// answered within its time limit whatever the database does.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "service/pgstore.h"
#include "service/storeengines.h"
#include "servicefixture.h"
#include "support/pgtestserver.h"

namespace corvada::service::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A loopback server that speaks just enough of PostgreSQL's protocol for a client to connect
// (no authentication), then answers its first statement with an error; or, when silent, takes
// the connection and never says a word. It tells whether the client closed the connection.
class FakePostgres {
public:
    explicit FakePostgres(bool silent) : silent_(silent) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakePostgres() { stop(); }

    // Closes the server's side, which also ends a client's wait.
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }
    std::string uri() const {
        return "postgresql://corvada@127.0.0.1:" + std::to_string(port_) +
               "/db?sslmode=disable&gssencmode=disable";
    }
    bool clientClosed() const { return clientClosed_; }

private:
    // Waits up to the given time for bytes (or the end) on fd; false when the wait ran out or
    // the server is stopping.
    bool readable(int fd, std::chrono::milliseconds within) {
        for (auto until = Clock::now() + within; Clock::now() < until && !stopping_;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }
    // One message: a startup packet (length first) or a typed one; false at the end.
    bool readMessage(int fd, bool typed) {
        char type = 0;
        if (typed && (!readable(fd, 5s) || ::recv(fd, &type, 1, MSG_WAITALL) != 1)) return false;
        unsigned char length[4];
        if (!readable(fd, 5s) || ::recv(fd, length, 4, MSG_WAITALL) != 4) return false;
        std::string rest((length[0] << 24 | length[1] << 16 | length[2] << 8 | length[3]) - 4, '\0');
        return rest.empty() || ::recv(fd, rest.data(), rest.size(), MSG_WAITALL) == static_cast<ssize_t>(rest.size());
    }
    static void send(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    static std::string message(char type, const std::string& body) {
        const auto n = static_cast<unsigned>(body.size() + 4);
        return std::string{type, static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)} + body;
    }

    void serve() {
        pollfd p{listener_, POLLIN, 0};
        while (!stopping_ && ::poll(&p, 1, 20) <= 0) {}
        if (stopping_) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (!silent_ && readMessage(fd, false)) {
            send(fd, message('R', std::string(4, '\0')) + message('Z', "I"));  // connected
            if (readMessage(fd, true)) {
                const std::string refusal("SERROR\0VERROR\0C42501\0Mnot allowed here\0\0", 40);
                send(fd, message('E', refusal) + message('Z', "I"));
                // A client that gives up sends Terminate ('X') and closes.
                char byte = 0;
                while (readable(fd, 2s)) {
                    ssize_t n = ::recv(fd, &byte, 1, 0);
                    if (n <= 0 || byte == 'X') {
                        clientClosed_ = true;
                        break;
                    }
                }
            }
        }
        while (!stopping_) std::this_thread::sleep_for(10ms);
        ::close(fd);
    }

    bool silent_;
    int listener_ = -1, port_ = 0;
    std::atomic<bool> stopping_{false}, clientClosed_{false};
    std::thread thread_;
};

TEST(PgSessions, AConnectionWhoseSetupFailsIsClosed) {
    if (!testsUsePostgres()) GTEST_SKIP() << "a PostgreSQL store only";
    FakePostgres server(false);
    EXPECT_THROW(PgStore{server.uri()}, StoreError);
    for (auto until = Clock::now() + 3s; !server.clientClosed() && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(server.clientClosed()) << "the connection was left open";
}

TEST(PgSessions, AServerThatNeverAnswersIsGivenUpOnWithinSeconds) {
    if (!testsUsePostgres()) GTEST_SKIP() << "a PostgreSQL store only";
    FakePostgres server(true);
    auto opened = std::async(std::launch::async, [&] {
        try {
            PgStore store(server.uri());
            return std::string("connected");
        } catch (const StoreError& e) {
            return std::string(e.what());
        }
    });
    const bool gaveUp = opened.wait_for(10s) == std::future_status::ready;
    server.stop();  // ends the wait of a client that did not give up
    EXPECT_TRUE(gaveUp) << "still waiting for the server after 10 s";
    EXPECT_NE(opened.get().find("cannot connect"), std::string::npos);
}

// Process ids wrap: a session the database ended must not stay on the list of the store's own
// (whose locks are not another instance's) until its idle connection is next used.
TEST(PgSessions, ASessionTheDatabaseEndedLeavesTheStoresOwnAtOnce) {
    if (!testsUsePostgres()) GTEST_SKIP() << "a PostgreSQL store only";
    const std::string location = testStoreLocation();
    PgStore store(location);
    store.serveAsInstance([] {});
    auto backend = [](Connection& db) {
        auto st = db.prepare("SELECT pg_backend_pid()");
        st.step();
        return std::to_string(st.integer(0)) + "@";
    };
    std::string pooled, versionReads;  // idle once the reads are done
    store.read([&](Connection& db) { pooled = backend(db); });
    store.readLatest([&](Connection& db) { versionReads = backend(db); });
    const auto owns = [&](const std::string& session) {
        return ("," + store.ownSessions()).find("," + session) != std::string::npos;
    };
    for (const std::string& session : {pooled, versionReads}) {
        SCOPED_TRACE(session == pooled ? "pooled" : "version reads");
        ASSERT_TRUE(owns(session)) << store.ownSessions();
        openStore(location)->write([&](Connection& db) {
            auto st = db.prepare("SELECT pg_terminate_backend(?::int)");
            st.bind(1, std::stoll(session));
            st.step();
        });
        for (auto until = Clock::now() + 1s; owns(session) && Clock::now() < until;)
            std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(owns(session)) << "the ended session " << session
                                    << " is still counted as the store's own: " << store.ownSessions();
    }
}

// A write the database holds up (another session keeps a lock it needs) is answered within its
// time limit, and so is each write queued behind it and a read: none waits out the ones before
// it, so no queue of stale writes outlives the hold-up. Once the database lets go, writes go
// through.
TEST(PgSessions, WritesHeldUpByTheDatabaseAreEachAnsweredWithinTheirLimit) {
    if (!testsUsePostgres()) GTEST_SKIP() << "a PostgreSQL store only";
    const std::string location = testStoreLocation();
    PgStore store(location);
    store.limitTime(1s);
    store.serveAsInstance([] {});
    const auto countForums = [](Connection& db) {
        auto st = db.prepare("SELECT count(*) FROM forums");
        st.step();
    };
    store.write(countForums);  // a pooled connection, as a serving store has

    PgStore other(location);  // not serving: its write waits as long as it takes
    std::promise<void> locked;
    auto blocker = std::async(std::launch::async, [&] {
        other.write([&](Connection& db) {
            db.exec("LOCK TABLE forums IN ACCESS EXCLUSIVE MODE");
            locked.set_value();
            std::this_thread::sleep_for(6s);
        });
    });
    locked.get_future().wait();

    struct Outcome {
        double seconds = 0;
        std::string error;
    };
    // Three writes and a read.
    std::vector<std::future<Outcome>> calls;
    for (int i = 0; i < 4; ++i)
        calls.push_back(std::async(std::launch::async, [&, i] {
            const auto began = Clock::now();
            Outcome outcome;
            try {
                if (i < 3)
                    store.write(countForums);
                else
                    store.read(countForums);
            } catch (const StoreError& e) {
                outcome.error = e.what();
            }
            outcome.seconds = std::chrono::duration<double>(Clock::now() - began).count();
            return outcome;
        }));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i < 3 ? "write " + std::to_string(i) : std::string("read"));
        const Outcome outcome = calls[i].get();
        EXPECT_LT(outcome.seconds, 2.0) << "held up for " << outcome.seconds << " s";
        EXPECT_FALSE(outcome.error.empty()) << "went through a table another session locks";
    }
    blocker.get();
    const auto began = Clock::now();
    EXPECT_NO_THROW(store.write(countForums));
    EXPECT_LT(Clock::now() - began, 1s);
}

// The database ends the session that holds a serving instance's lock, again and again: each
// time the lock is taken again on a new session and writes go on within their limit.
TEST(PgSessions, AnInstanceLockTheDatabaseEndedIsTakenAgain) {
    if (!testsUsePostgres()) GTEST_SKIP() << "a PostgreSQL store only";
    const std::string location = testStoreLocation();
    PgStore store(location);
    store.limitTime(3s);
    store.serveAsInstance([] {});
    PgStore admin(location);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_THROW(store.write([](Connection& db) { db.exec("SELECT 1"); }));
        // The lock's session, once the database shows it (it may just be taken again).
        long long ended = 0;
        for (auto until = Clock::now() + 2s; ended == 0 && Clock::now() < until;) {
            admin.write([&](Connection& db) {
                auto st = db.prepare(
                    "SELECT count(pg_terminate_backend(a.pid)) FROM pg_stat_activity a WHERE "
                    "a.application_name = ?1 AND a.pid::text = ANY (string_to_array("
                    "regexp_replace(?2, '@[^,]*', '', 'g'), ','))");
                st.bind(1, std::string(kInstanceLockName)).bind(2, store.ownSessions());
                st.step();
                ended = st.integer(0);
            });
            if (ended == 0) std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(ended, 1) << "no instance lock session among " << store.ownSessions();
        EXPECT_NO_THROW(store.write([](Connection& db) { db.exec("SELECT 1"); }));
    }
}

}  // namespace
}  // namespace corvada::service::test
