#pragma once
// One network thread's own event loop (epoll) in front of the HTTP library: it accepts the
// thread's connections, answers the plain requests members send all day (index fetches, the
// gateway's posts, pages) itself, and hands a connection to the library, untouched, as soon as
// a request is anything else. Answers leave as one head-and-body stream (a file by sendfile
// behind a held-back head, pieces by gathered writes), which is what the library cannot do,
// and a request costs no library bookkeeping. Work for a pool runs there and its answer comes
// back through an eventfd.
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "service/http/routed.h"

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
        // The library takes the socket (and closes it when it is done); headSince is when the
        // wait for the request's head began (the connection or the previous answer).
        std::function<void(int fd, const sockaddr* address, socklen_t length,
                           std::chrono::steady_clock::time_point headSince)>
            handOver;
    };

    // Takes the listening socket, which must be non-blocking.
    NetworkLoop(int listener, const HttpLimits& limits, Hooks hooks);
    ~NetworkLoop();  // stop()
    NetworkLoop(const NetworkLoop&) = delete;
    NetworkLoop& operator=(const NetworkLoop&) = delete;

    void start();
    // Sends what finished work has answered as far as the sockets take it without waiting,
    // then closes every connection and the listening socket. Idempotent.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvada::service
