#pragma once
// One network thread's own event loop (epoll): it accepts the thread's connections, reads
// every request into the connection's buffer, judges each head with the one head parser
// (service/http/requesthead.h), refuses what it refuses itself (answer, half-close, drain),
// and answers the rest. Answers leave as one head-and-body stream (a file by sendfile behind a
// held-back head, pieces by gathered writes). Work for a pool runs there and its answer comes
// back through an eventfd.
#include <sys/socket.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/http/routed.h"

struct ssl_ctx_st;

namespace corvada::service {

class NetworkLoop {
public:
    struct Hooks {
        // Admits and counts a new connection, or refuses it (it is then closed).
        std::function<bool(const sockaddr* address)> enter;
        std::function<void(const sockaddr* address)> leave;  // uncounts an admitted one
        HttpRouter route;
        HttpLogger log;
        std::function<bool()> quiesced;
        // With a TLS context every connection speaks TLS (OpenSSL's non-blocking API).
        ssl_ctx_st* tls = nullptr;
    };

    // Takes the listening socket, which must be non-blocking.
    NetworkLoop(int listener, const HttpLimits& limits, Hooks hooks);
    ~NetworkLoop();  // stop()
    NetworkLoop(const NetworkLoop&) = delete;
    NetworkLoop& operator=(const NetworkLoop&) = delete;

    // The server's loops, this one among them: kept-alive connections are then spread evenly
    // over them (set before start).
    void balanceWith(const std::vector<NetworkLoop*>& loops);
    void start();
    // Sends what finished work has answered as far as the sockets take it without waiting,
    // then closes every connection and the listening socket. Idempotent.
    void stop();

    unsigned openConnections() const;  // held by this loop now

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvada::service
