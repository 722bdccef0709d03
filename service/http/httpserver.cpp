#include "service/http/httpserver.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "service/http/answerhead.h"
#include "service/http/networkloop.h"
#include "service/http/socketaddress.h"

namespace corvada::service {
namespace {

using Clock = std::chrono::steady_clock;

// One request on a connection, from its request line to the end of its answer.
struct Exchange {
    Clock::time_point started = Clock::now();
    std::string target;  // raw request target, as the client sent it
    HttpRequest request;
    bool headSeen = false;
    bool bodyTooLarge = false;
    std::size_t bodyDiscarded = 0;  // of a body already too large
    bool dispatched = false;
    Reply reply;        // set by the pool's work before the connection is resumed
    int status = 0;     // of the queued answer, for the log
};

// Time limit on reading a head: libmicrohttpd's own time-out only measures silence, and a
// client that trickles one byte a second is never silent. The connection's own thread updates
// the watch without a lock; the sweeper reads it under the registry's lock, which also guards
// its removal.
struct HeadWatch {
    MHD_socket fd = MHD_INVALID_SOCKET;
    std::string client;  // address bytes, as counted by the admission
    std::atomic<bool> awaitingHead{true};
    std::atomic<Clock::rep> since{Clock::now().time_since_epoch().count()};
};

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// With reusePort several sockets may listen on the same address; the kernel then spreads new
// connections over them, so each network thread accepts only its own.
MHD_socket listenOn(const std::string& host, int port, int backlog, bool reusePort,
                    int& boundPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string where = host + ":" + std::to_string(port);
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot listen on " + where + ": unknown address");
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(found, freeaddrinfo);
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                    found->ai_protocol);
    if (fd < 0) throw std::runtime_error("cannot listen on " + where);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (reusePort && setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on " + where + " from several threads");
    }
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on " + where);
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    boundPort = ntohs(bound.ss_family == AF_INET6
                          ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                          : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return fd;
}

}  // namespace

struct HttpServer::Impl {
    Impl(HttpLimits l, Router r, Logger g)
        : limits(l), router(std::move(r)), logger(std::move(g)) {}

    HttpLimits limits;
    Router router;
    Logger logger;
    std::optional<Tls> tls;
    std::vector<MHD_Daemon*> daemons;  // one per network thread
    // Without TLS, each network thread's own loop accepts and answers plain requests and hands
    // other connections to its daemon.
    std::vector<std::unique_ptr<NetworkLoop>> loops;
    int port = 0;
    std::atomic<bool> quiesced{false};

    mutable std::mutex watchMutex;
    std::unordered_set<HeadWatch*> watches;
    // Open connections, in all and per client address, over every network thread. A new
    // connection is admitted against these counts and counted once libmicrohttpd has taken
    // it, so a connection it drops is never counted; two threads admitting at the same moment
    // can pass the limits by one connection each.
    unsigned openConnections = 0;
    std::unordered_map<std::string, unsigned> openPerClient;

    bool admit(const sockaddr* address, socklen_t length);
    // Whether the limits leave room for one more connection of the client (watchMutex held).
    bool roomFor(const std::string& client) const;
    // Admits and counts a connection of the network loops; leave uncounts it.
    bool enter(const sockaddr* address);
    void leave(const std::string& client);
    void opened(HeadWatch& watch, MHD_Connection* c);
    void closed(HeadWatch& watch);
    std::mutex sweepMutex;
    std::condition_variable sweepWake;
    bool sweeping = false;
    std::thread sweeper;

    MHD_Result handle(MHD_Connection* c, Exchange& ex, const char* method,
                      const char* upload, std::size_t* uploadSize);
    MHD_Result readHead(MHD_Connection* c, Exchange& ex, const char* method);
    MHD_Result dispatch(MHD_Connection* c, Exchange& ex);
    MHD_Result answer(MHD_Connection* c, Exchange& ex, Reply reply, bool close = false);
    void headArrived(MHD_Connection* c, bool arrived);
    void sweep();
};

namespace {

// A response sending the reply's body without copying it: from its file, or from its pieces.
MHD_Response* responseFor(Reply& reply) {
    if (reply.file) {
        int fd = dup(reply.file->fd);  // the response closes its own descriptor
        if (fd < 0) return nullptr;
        MHD_Response* response = MHD_create_response_from_fd64(reply.file->size, fd);
        if (!response) close(fd);
        return response;
    }
    using Pieces = std::vector<std::shared_ptr<const std::string>>;
    auto* pieces = new Pieces(std::move(reply.sharedPieces));
    if (pieces->empty())
        pieces->push_back(std::make_shared<const std::string>(std::move(reply.body)));
    std::vector<MHD_IoVec> iov;
    for (const auto& piece : *pieces)
        if (!piece->empty()) iov.push_back({piece->data(), piece->size()});
    auto release = [](void* p) { delete static_cast<Pieces*>(p); };
    MHD_Response* response =
        iov.empty() ? MHD_create_response_from_buffer_with_free_callback_cls(0, nullptr, release,
                                                                             pieces)
                    : MHD_create_response_from_iovec(iov.data(), static_cast<unsigned>(iov.size()),
                                                     release, pieces);
    if (!response) delete pieces;
    return response;
}

}  // namespace

MHD_Result HttpServer::Impl::answer(MHD_Connection* c, Exchange& ex, Reply reply, bool close) {
    MHD_Response* response = responseFor(reply);
    if (!response) return MHD_NO;
    // After a refusal of the head the rest of the stream cannot be trusted to be a next request.
    for (const auto& [name, value] : answerFields(reply, close))
        MHD_add_response_header(response, name.c_str(), value.c_str());
    MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    if (queued == MHD_YES) ex.status = reply.status;
    return queued;
}

void HttpServer::Impl::headArrived(MHD_Connection* c, bool arrived) {
    const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* watch = info ? static_cast<HeadWatch*>(info->socket_context) : nullptr;
    if (!watch) return;
    watch->since = Clock::now().time_since_epoch().count();
    watch->awaitingHead = !arrived;
}

MHD_Result HttpServer::Impl::readHead(MHD_Connection* c, Exchange& ex, const char* method) {
    ex.headSeen = true;
    headArrived(c, true);
    HttpRequest& req = ex.request;
    req.method = method;
    splitTarget(ex.target, req.path, req.query);
    if (const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        req.client = clientText(info->client_addr);
    MHD_get_connection_values(
        c, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) -> MHD_Result {
            static_cast<HttpRequest*>(cls)->headers.emplace_back(lowerCase(key ? key : ""),
                                                                 value ? value : "");
            return MHD_YES;
        },
        &req);
    // The connection's memory pool already bounds the head; this makes the limit exact.
    const auto* head = MHD_get_connection_info(c, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (head && head->header_size > limits.maxHeadBytes)
        return answer(c, ex, Reply::text("The request head is too large", 431), true);
    if (req.headers.size() > limits.maxHeaderCount)
        return answer(c, ex, Reply::text("Too many header fields", 431), true);
    if (auto problem = framingProblem(req.headers))
        return answer(c, ex, Reply::text("Ambiguous message framing: " + *problem, 400), true);
    if (auto length = declaredLength(req)) {
        if (*length > limits.maxBodyBytes)
            return answer(c, ex, Reply::text("The request body is too large", 413), true);
        req.body.reserve(static_cast<std::size_t>(*length));
    }
    return MHD_YES;
}

MHD_Result HttpServer::Impl::dispatch(MHD_Connection* c, Exchange& ex) {
    ex.dispatched = true;
    Routed routed;
    try {
        routed = router(ex.request);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "request failed: %s\n", e.what());
        return answer(c, ex, failedAnswer());
    }
    if (routed.reply) return answer(c, ex, std::move(*routed.reply));
    if (quiesced) return answer(c, ex, stoppingAnswer(), true);
    if (routed.start) {  // this connection waits for the decision on a thread of the pool
        WorkerPool& pool = *routed.pool;
        routed = Routed::later(pool, [start = std::move(routed.start)] {
            Routed waiting;
            waiting.start = start;
            return replyOf(std::move(waiting));
        });
    }
    // Suspended before the work is queued, so the work may resume it at any time.
    MHD_suspend_connection(c);
    auto work = std::move(routed.work);
    bool taken = routed.pool->submit([c, &ex, work] {
        try {
            ex.reply = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "request failed: %s\n", e.what());
            ex.reply = failedAnswer();
        }
        MHD_resume_connection(c);
    });
    if (!taken) {
        ex.reply = stoppingAnswer();
        MHD_resume_connection(c);
    }
    return MHD_YES;
}

MHD_Result HttpServer::Impl::handle(MHD_Connection* c, Exchange& ex, const char* method,
                                    const char* upload, std::size_t* uploadSize) {
    if (!ex.headSeen) return readHead(c, ex, method);
    if (*uploadSize != 0) {
        // Chunked bodies declare no length: count them as they come. The rest of one that is
        // too large is read (to answer 413 after it) only up to the limit once more.
        if (ex.request.body.size() + *uploadSize > limits.maxBodyBytes) ex.bodyTooLarge = true;
        if (ex.bodyTooLarge) {
            ex.bodyDiscarded += *uploadSize;
            if (ex.bodyDiscarded > limits.maxBodyBytes) return MHD_NO;
        } else {
            ex.request.body.append(upload, *uploadSize);
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    if (ex.bodyTooLarge) {
        ex.request.body.clear();
        return answer(c, ex, Reply::text("The request body is too large", 413), true);
    }
    if (!ex.dispatched) return dispatch(c, ex);
    return answer(c, ex, std::move(ex.reply));  // resumed: the pool's work is done
}

bool HttpServer::Impl::roomFor(const std::string& client) const {
    if (openConnections >= limits.maxConnections) return false;
    if (limits.maxConnectionsPerClient == 0) return true;
    auto found = openPerClient.find(client);
    return found == openPerClient.end() || found->second < limits.maxConnectionsPerClient;
}

bool HttpServer::Impl::admit(const sockaddr* address, socklen_t) {
    std::lock_guard lock(watchMutex);
    return roomFor(clientKey(address));
}

void HttpServer::Impl::opened(HeadWatch& watch, MHD_Connection* c) {
    if (const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        watch.client = clientKey(info->client_addr);
    std::lock_guard lock(watchMutex);
    watches.insert(&watch);
    ++openConnections;
    ++openPerClient[watch.client];
}

void HttpServer::Impl::closed(HeadWatch& watch) {
    {
        std::lock_guard lock(watchMutex);
        watches.erase(&watch);
    }
    leave(watch.client);
}

bool HttpServer::Impl::enter(const sockaddr* address) {
    std::string client = clientKey(address);
    std::lock_guard lock(watchMutex);
    if (!roomFor(client)) return false;
    ++openConnections;
    ++openPerClient[client];
    return true;
}

void HttpServer::Impl::leave(const std::string& client) {
    std::lock_guard lock(watchMutex);
    --openConnections;
    auto found = openPerClient.find(client);
    if (found != openPerClient.end() && --found->second == 0) openPerClient.erase(found);
}

void HttpServer::Impl::sweep() {
    std::unique_lock lock(sweepMutex);
    while (sweeping) {
        sweepWake.wait_for(lock, std::chrono::milliseconds(500));
        auto now = Clock::now();
        std::lock_guard watchLock(watchMutex);
        for (HeadWatch* watch : watches)
            if (watch->awaitingHead && watch->fd != MHD_INVALID_SOCKET &&
                timedOut(Waiting::Head, Clock::time_point(Clock::duration(watch->since.load())),
                         now, limits)) {
                // The socket stays libmicrohttpd's: shutting it down makes its own loop see
                // the end of the stream and close the connection (the fd cannot be reused
                // meanwhile, since closing it first removes the watch under this lock).
                shutdown(watch->fd, SHUT_RDWR);
                watch->fd = MHD_INVALID_SOCKET;
            }
    }
}

HttpServer::HttpServer(HttpLimits limits, Router router, Logger logger)
    : impl_(std::make_unique<Impl>(limits, std::move(router), std::move(logger))) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::start(const std::string& host, int port, const std::optional<Tls>& tls) {
    Impl& d = *impl_;
    if (tls && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
        throw std::runtime_error("this build of libmicrohttpd cannot serve HTTPS");
    d.tls = tls;

    auto access = [](void* cls, MHD_Connection* c, const char*, const char* method, const char*,
                     const char* upload, std::size_t* uploadSize, void** slot) -> MHD_Result {
        auto* ex = static_cast<Exchange*>(*slot);
        if (!ex) *slot = ex = new Exchange;
        return static_cast<Impl*>(cls)->handle(c, *ex, method, upload, uploadSize);
    };
    auto uriSeen = [](void*, const char* uri, MHD_Connection*) -> void* {
        auto* ex = new Exchange;
        ex->target = uri ? uri : "";
        return ex;
    };
    auto completed = [](void* cls, MHD_Connection* c, void** slot, MHD_RequestTerminationCode) {
        auto* d = static_cast<Impl*>(cls);
        auto* ex = static_cast<Exchange*>(*slot);
        *slot = nullptr;
        d->headArrived(c, false);  // the next head's time starts now
        if (!ex) return;
        if (ex->status != 0 && d->logger)
            d->logger(ex->request.method, ex->request.path, ex->status,
                      std::chrono::duration<double>(Clock::now() - ex->started).count());
        delete ex;
    };
    auto connection = [](void* cls, MHD_Connection* c, void** slot,
                         MHD_ConnectionNotificationCode code) {
        auto* d = static_cast<Impl*>(cls);
        auto* watch = static_cast<HeadWatch*>(*slot);
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            if (watch) d->closed(*watch);
            delete watch;
            *slot = nullptr;
            return;
        }
        watch = new HeadWatch;
        if (const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)) {
            watch->fd = info->connect_fd;
        }
        if (watch->fd != MHD_INVALID_SOCKET) {
            // Small answers go out at once instead of waiting for an acknowledgement.
            int on = 1;
            setsockopt(watch->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        *slot = watch;
        d->opened(*watch, c);
    };
    auto admit = [](void* cls, const sockaddr* address, socklen_t length) -> MHD_Result {
        return static_cast<Impl*>(cls)->admit(address, length) ? MHD_YES : MHD_NO;
    };

    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_TURBO;
    if (tls) flags |= MHD_USE_TLS;
    // The library cannot send an answer's head together with its body, nor skip its own
    // bookkeeping for a plain request: without TLS our loops answer those themselves.
    const bool ownLoops = !tls;
    // Room for the head plus the buffers libmicrohttpd keeps beside it on the same pool.
    std::size_t memory = d.limits.maxHeadBytes + 16 * 1024;
    int threads = d.limits.networkThreads > 1 ? d.limits.networkThreads : 1;
    // One daemon per network thread, each accepting on its own socket: with one shared
    // listening socket every thread wakes for every new connection and all but one find
    // nothing to accept.
    for (int i = 0; i < threads; ++i) {
        MHD_socket listener;
        try {
            listener = listenOn(host, i == 0 ? port : d.port, d.limits.listenBacklog,
                                threads > 1, d.port);
        } catch (...) {
            stop();
            throw;
        }
        if (ownLoops) {  // the loop serves the listener alone
            NetworkLoop::Hooks hooks;
            hooks.enter = [&d](const sockaddr* address) { return d.enter(address); };
            hooks.leave = [&d](const sockaddr* address) { d.leave(clientKey(address)); };
            hooks.route = [&d](const HttpRequest& request) { return d.router(request); };
            hooks.log = d.logger;
            hooks.quiesced = [&d] { return d.quiesced.load(); };
            d.loops.push_back(std::make_unique<NetworkLoop>(listener, d.limits, std::move(hooks)));
            try {
                d.loops.back()->start();
            } catch (...) {
                stop();
                throw;
            }
            continue;
        }
        std::vector<MHD_OptionItem> options = {
            {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(memory), nullptr},
            {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(d.limits.maxConnections),
             nullptr},
            {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(d.limits.idleTimeoutSeconds),
             nullptr},
            {MHD_OPTION_STRICT_FOR_CLIENT, 1, nullptr},
            {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(+uriSeen), nullptr},
            {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(+completed), &d},
            {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(+connection), &d},
        };
        options.push_back({MHD_OPTION_LISTEN_SOCKET, static_cast<intptr_t>(listener), nullptr});
        if (tls) {
            options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, d.tls->keyPem.data()});
            options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, d.tls->certPem.data()});
        }
        options.push_back({MHD_OPTION_END, 0, nullptr});
        MHD_Daemon* daemon = MHD_start_daemon(flags, 0, +admit, &d, +access, &d,
                                              MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
        if (!daemon) {
            close(listener);
            stop();
            throw std::runtime_error(tls ? "cannot serve HTTPS on " + host + ":" +
                                               std::to_string(d.port) +
                                               " with the given certificate and key"
                                         : "cannot serve on " + host + ":" +
                                               std::to_string(d.port));
        }
        d.daemons.push_back(daemon);
    }
    d.sweeping = true;
    d.sweeper = std::thread([&d] { d.sweep(); });
}

void HttpServer::quiesce() { impl_->quiesced = true; }

void HttpServer::stop() {
    Impl& d = *impl_;
    d.quiesced = true;
    if (d.sweeper.joinable()) {
        {
            std::lock_guard lock(d.sweepMutex);
            d.sweeping = false;
        }
        d.sweepWake.notify_all();
        d.sweeper.join();
    }
    for (auto& loop : d.loops) loop->stop();  // before the daemons they hand connections to
    d.loops.clear();
    for (MHD_Daemon* daemon : d.daemons)
        MHD_stop_daemon(daemon);  // also closes the listening socket handed to it
    d.daemons.clear();
}

int HttpServer::port() const { return impl_->port; }

unsigned HttpServer::openConnections() const {
    std::lock_guard lock(impl_->watchMutex);
    return impl_->openConnections;
}

}  // namespace corvada::service
