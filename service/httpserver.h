#pragma once
// The HTTP layer of the service: event-driven network threads, each on its own SO_REUSEPORT
// socket, that read requests with bounded memory and time, refuse ambiguous framing, and hand
// each complete request to a router. Without TLS each thread runs its own loop
// (service/networkloop.h) for the plain requests members send all day and gives every other
// connection to libmicrohttpd (epoll mode), which serves everything with TLS. The router
// answers at once, names work for a worker pool, or decides later; a request that waits holds
// no network thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/httprequest.h"
#include "service/reply.h"
#include "service/workerpool.h"

namespace corvada::service {

struct HttpLimits {
    std::size_t maxHeadBytes = 16 * 1024;  // request line and header fields; 431 beyond
    std::size_t maxHeaderCount = 100;      // 431 beyond
    std::size_t maxBodyBytes = 32u * 1024u * 1024u;  // 413 beyond
    unsigned maxConnections = 4096;
    unsigned maxConnectionsPerClient = 256;  // 0 = no limit per client address
    unsigned idleTimeoutSeconds = 15;        // no byte in either direction
    unsigned headTimeoutSeconds = 10;        // a whole head, from connect or previous answer
    int listenBacklog = 4096;
    int networkThreads = 2;
};

// A router's decision: an answer now, work for a pool whose result is the answer, or a
// decision that comes later from elsewhere (start is handed a resume to call once, from any
// thread, with the decision), which holds neither a network thread nor a pool thread while it
// waits; the library's connections wait for it on a thread of pool.
struct Routed {
    using Resume = std::function<void(Routed)>;

    std::optional<Reply> reply;
    WorkerPool* pool = nullptr;
    std::function<Reply()> work;
    std::function<void(Resume)> start;

    static Routed now(Reply r) { return Routed{std::move(r), nullptr, {}, {}}; }
    static Routed later(WorkerPool& pool, std::function<Reply()> work) {
        return Routed{std::nullopt, &pool, std::move(work), {}};
    }
    static Routed pending(WorkerPool& pool, std::function<void(Resume)> start) {
        return Routed{std::nullopt, &pool, {}, std::move(start)};
    }
};

// The reply of a decision, waiting on this thread for a pending one and doing a pool's work
// here: for callers that hold a thread anyway.
Reply replyOf(Routed routed);

class HttpServer {
public:
    using Router = std::function<Routed(const HttpRequest&)>;
    // Hears every answered request, with the time from its first line to its answer.
    using Logger = std::function<void(const std::string& method, const std::string& path,
                                      int status, double seconds)>;
    struct Tls {
        std::string certPem, keyPem;
    };

    HttpServer(HttpLimits limits, Router router, Logger logger);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds host:port (0 = ephemeral) and serves on background threads. Throws
    // std::runtime_error with a readable text when the address or the certificate fails.
    void start(const std::string& host, int port, const std::optional<Tls>& tls);
    // From now on a request that would be handed to a pool is answered 503 at once.
    void quiesce();
    void stop();  // closes every connection; idempotent
    int port() const;
    unsigned openConnections() const;  // over every network thread

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvada::service
