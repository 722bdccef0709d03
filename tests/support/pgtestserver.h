#pragma once
// A throw-away PostgreSQL server for one test program: initdb into a temporary folder, a
// server on a Unix socket in that folder and on a loopback TCP port (for tests that need the
// network's behaviour), stopped and removed when the program ends.
// Started as root (as CI runs), the server runs as the unprivileged user "nobody"; it also
// stops when the test program dies. Each test takes a fresh schema of its own.
#include <chrono>
#include <string>
#include <sys/types.h>

namespace corvada::service::test {


class PgTestServer {
public:
    // The program's server, started on first use. Never skips: when PostgreSQL cannot start,
    // what went wrong is in error() and every URI it gives is unusable, so tests fail.
    static PgTestServer& shared();
    ~PgTestServer();

    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    // A connection URI whose tables live in a new, empty schema, over the Unix socket or over
    // TCP to 127.0.0.1.
    enum class Transport { UnixSocket, Tcp };
    std::string freshSchemaUri(Transport transport = Transport::UnixSocket);
    // Stops the server and starts it again on the same data; false (with error()) when it does
    // not come back. Fast: every session is ended and the server shuts down cleanly
    // (`pg_ctl restart -m fast`); Immediate: every process quits at once and the start
    // recovers from the write-ahead log (`pg_ctl stop -m immediate`, then start).
    // `down`: how long the server stays stopped before it starts again.
    enum class Stop { Fast, Immediate };
    bool restart(Stop how = Stop::Fast, std::chrono::milliseconds down = {});

private:
    PgTestServer();
    bool start();
    bool startServer();  // on the data folder initdb made
    std::string baseUri(Transport transport) const;

    std::string folder_, error_;
    pid_t pid_ = -1;
    int schemas_ = 0;
    int port_ = 0;  // the same after a restart
};

// The store the tests' services use: "" (a private SQLite file) unless CORVADA_TEST_STORE is
// "postgresql", then a fresh schema on the program's throw-away server.
bool testsUsePostgres();
std::string testStoreLocation();

}  // namespace corvada::service::test
