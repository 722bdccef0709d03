#pragma once
// What the engine's parts share: its limits, a router's decision, the router and logger
// types, the texts of the engine's own failures and the time-out rule. The network loop and
// the server both build on this header, so neither includes the other's.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "service/http/httprequest.h"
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

using HttpRouter = std::function<Routed(const HttpRequest&)>;
// Hears every answered request, with the time from its first line to its answer.
using HttpLogger = std::function<void(const std::string& method, const std::string& path,
                                      int status, double seconds)>;

// The engine's own answers when a route throws and when the service stops taking work.
Reply failedAnswer();
Reply stoppingAnswer();

// Where a connection stands for the time-outs: waiting for a head (the head time counts from
// the connection or the previous answer), moving a body or an answer (the idle time counts
// from the last progress), or closing (the client's end is awaited a moment after the answer).
enum class Waiting { Head, Traffic, Close, Nothing };
bool timedOut(Waiting waiting, std::chrono::steady_clock::time_point since,
              std::chrono::steady_clock::time_point now, const HttpLimits& limits);

}  // namespace corvada::service
