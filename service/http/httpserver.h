#pragma once
// The HTTP layer of the service: event-driven network threads, each with its own loop
// (service/http/networkloop.h) on its own SO_REUSEPORT socket, plain or TLS, that read
// requests with bounded memory and time, refuse malformed heads and ambiguous framing, and hand
// each complete request to a router. The router answers at once, names work for a worker pool,
// or decides later; a request that waits holds no network thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/http/routed.h"

namespace corvada::service {

class HttpServer {
public:
    using Router = HttpRouter;
    using Logger = HttpLogger;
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
    std::vector<unsigned> openConnectionsPerThread() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvada::service
