/*
 * Runs a private PostgreSQL instance for the test program. start makes a temporary folder, runs
 * initdb into it, then calls startServer, which launches postgres on a Unix socket in that folder
 * and on a loopback port and polls pg_isready until it answers. freshSchemaUri creates a numbered
 * schema with psql and returns a URI that selects it. restart stops and relaunches the server on
 * the same data and port. shared builds the single instance on first use, and its destructor stops
 * the server and deletes the folder.
 */
#include "support/pgtestserver.h"

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace corvada::service::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kBinaries = "/usr/lib/postgresql/15/bin/";

// Runs a PostgreSQL program in a child, its output going to log. The server and initdb run as
// nobody when we are root (PostgreSQL refuses root) and get SIGQUIT (immediate stop) should
// this process die first.
pid_t spawn(const std::vector<std::string>& args, const std::string& log, bool server = true) {
    pid_t child = fork();
    if (child != 0) return child;
    // setgroups and setgid must come before setuid, because once the process is no longer root it
    // may not change them; exit code 126 tells a failed drop apart from a failed exec (127).
    if (server && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(126);
    if (server) prctl(PR_SET_PDEATHSIG, SIGQUIT);
    // O_APPEND keeps a single log across initdb, every server start and the client runs, so a
    // later tail covers all of them.
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// A client program (pg_isready, psql) run to its end; its exit status, -1 when it did not run.
int run(const std::vector<std::string>& args, const std::string& log) {
    // server is false here, so client programs keep this process's user and get no death signal.
    pid_t child = spawn(args, log, false);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A loopback port nobody listens on now (the kernel's choice of a free one).
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding to port 0 lets the kernel pick a port; the socket is closed again so postgres can
    // bind that number, and 0 is returned when any step fails.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

std::string tail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

PgTestServer& PgTestServer::shared() {
    static PgTestServer server;
    return server;
}

PgTestServer::PgTestServer() {
    // A server that was spawned but never answered is stopped and reaped, so running() reports
    // false.
    if (!start() && pid_ > 0) {
        kill(pid_, SIGQUIT);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

PgTestServer::~PgTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGINT);  // fast shutdown: sessions are ended, nothing waits
        waitpid(pid_, nullptr, 0);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool PgTestServer::start() {
    std::string pattern = "/tmp/corvada-pg-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot create a temporary folder";
        return false;
    }
    folder_ = pattern;
    // As root the server runs as nobody, which must own the folder to create its data, log and
    // socket there.
    if (geteuid() == 0 && chown(folder_.c_str(), kNobody, kNobody) != 0) {
        error_ = "cannot hand " + folder_ + " to nobody";
        return false;
    }
    const std::string log = folder_ + "/server.log", data = folder_ + "/data";
    pid_t init = spawn({std::string(kBinaries) + "initdb", "-D", data, "-U", "corvada",
                        "--auth=trust", "--no-locale", "-E", "UTF8", "--no-sync"},
                       log);
    int status = 0;
    if (init < 0 || waitpid(init, &status, 0) != init || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        error_ = "initdb failed: " + tail(log);
        return false;
    }
    return startServer();
}

bool PgTestServer::restart(Stop how, std::chrono::milliseconds down) {
    if (pid_ <= 0) return false;
    kill(pid_, how == Stop::Fast ? SIGINT : SIGQUIT);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    std::this_thread::sleep_for(down);
    return startServer();
}

bool PgTestServer::startServer() {
    const std::string log = folder_ + "/server.log", data = folder_ + "/data";
    int status = 0;
    // The port is chosen only once, so URIs handed out before a restart still reach the server
    // after it.
    if (port_ == 0) port_ = freePort();
    const std::string port = std::to_string(port_);
    // Durability is of no use to a throw-away server; without it the tests run faster.
    pid_ = spawn({std::string(kBinaries) + "postgres", "-D", data, "-k", folder_, "-p", port, "-c",
                  "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off",
                  "-c", "full_page_writes=off", "-c", "max_connections=400"},
                 log);
    // 300 tries 100 ms apart give the 30 s named in the error below; a server that exits in the
    // meantime is reaped and reported at once.
    for (int i = 0; i < 300; ++i) {
        if (run({std::string(kBinaries) + "pg_isready", "-q", "-h", folder_, "-p", port, "-U", "corvada"},
                log) == 0)
            return true;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "the PostgreSQL server stopped: " + tail(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error_ = "the PostgreSQL server did not answer within 30 s: " + tail(log);
    return false;
}

std::string PgTestServer::baseUri(Transport transport) const {
    return "postgresql:///postgres?host=" + (transport == Transport::Tcp ? "127.0.0.1" : folder_) +
           "&port=" + std::to_string(port_) + "&user=corvada";
}

std::string PgTestServer::freshSchemaUri(Transport transport) {
    const std::string unusable = "postgresql:///none?host=/nonexistent";
    if (!running()) return unusable;
    // A per-server counter names the schemas t1, t2 and so on, so no two calls get the same name.
    std::string schema = "t" + std::to_string(++schemas_);
    const std::string log = folder_ + "/psql.log";
    bool created = run({std::string(kBinaries) + "psql", "-q", "-h", folder_, "-p",
                        std::to_string(port_), "-U", "corvada",
                        "-d", "postgres", "-v", "ON_ERROR_STOP=1", "-c", "CREATE SCHEMA " + schema},
                       log) == 0;
    if (!created) error_ = "cannot create a schema: " + tail(log);
    // The search_path option is URL-encoded (%3D is '='), so tables made through the URI land in
    // the new schema; on failure the URI points at /nonexistent as its socket folder.
    return created ? baseUri(transport) + "&options=-csearch_path%3D" + schema : unusable;
}

bool testsUsePostgres() {
    const char* store = std::getenv("CORVADA_TEST_STORE");
    return store && std::string(store) == "postgresql";
}

std::string testStoreLocation() {
    return testsUsePostgres() ? PgTestServer::shared().freshSchemaUri() : std::string();
}

}  // namespace corvada::service::test
