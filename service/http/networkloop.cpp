#include "service/http/networkloop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "service/http/answerhead.h"
#include "service/http/outgoinganswer.h"
#include "service/http/simplerequest.h"
#include "service/http/socketaddress.h"

namespace corvada::service {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kListenerKey = 0;
constexpr std::uint64_t kWakeKey = 1;
// A head still incomplete after this many looks is read by the library, which reads as bytes
// come instead of looking at all of them again.
constexpr unsigned kMaxIncompleteLooks = 3;
constexpr std::size_t kAcceptsPerWake = 64;

// Decisions that came later and answers of finished work, posted from other threads. Shared
// with the jobs, so one that finishes after the loop has stopped posts into a queue nobody
// reads.
struct Completions {
    Completions() : wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Completions() {
        if (wake >= 0) close(wake);
    }
    Completions(const Completions&) = delete;
    Completions& operator=(const Completions&) = delete;

    // Only the post that finds the queue empty wakes the loop: the others join a wake-up
    // still to be taken, since take() clears the wake before it empties the queue.
    void post(std::uint64_t key, Routed routed) {
        bool first;
        {
            std::lock_guard lock(mutex);
            first = done.empty();
            done.emplace_back(key, std::move(routed));
        }
        if (!first) return;
        std::uint64_t one = 1;
        ssize_t ignored = write(wake, &one, sizeof one);
        (void)ignored;  // a full counter still wakes the loop
    }
    std::vector<std::pair<std::uint64_t, Routed>> take() {
        std::uint64_t count = 0;
        ssize_t ignored = read(wake, &count, sizeof count);
        (void)ignored;
        std::lock_guard lock(mutex);
        return std::exchange(done, {});
    }

    int wake;
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, Routed>> done;
};

struct Connection {
    enum class State { Reading, Working, Sending };

    int fd = -1;
    std::uint64_t key = 0;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    std::string client;
    State state = State::Reading;
    bool gone = false;  // closed or handed over; erased after the current round of events
    Clock::time_point since = Clock::now();  // of the last answer, or of progress sending one
    unsigned incompleteLooks = 0;
    bool closeAfter = false;
    OutgoingAnswer out;
    // For the log.
    std::string method, path;
    Clock::time_point started;
    int status = 0;

    const sockaddr* peer() const { return reinterpret_cast<const sockaddr*>(&address); }
};

}  // namespace

struct NetworkLoop::Impl {
    Impl(int l, const HttpLimits& lim, Hooks h)
        : listener(l), limits(lim), hooks(std::move(h)) {
        simple.maxHeadBytes = limits.maxHeadBytes;
        simple.maxHeaderCount = limits.maxHeaderCount;
        simple.maxBodyBytes = std::min<std::size_t>(limits.maxBodyBytes, 64 * 1024);
        buffer.resize(simple.maxHeadBytes + simple.maxBodyBytes);
    }

    int listener;
    HttpLimits limits;
    Hooks hooks;
    SimpleLimits simple;
    int epoll = -1;
    std::shared_ptr<Completions> completions = std::make_shared<Completions>();
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::vector<std::uint64_t> graveyard;
    std::uint64_t nextKey = 2;
    std::vector<char> buffer;  // requests are looked at here
    std::atomic<bool> running{false};
    std::thread thread;
    bool listening = true;
    Clock::time_point resumeListening;
    std::time_t dateSecond = 0;
    std::string date;

    void run();
    void acceptAll();
    void onEvent(Connection& c, std::uint32_t events);
    void readRequests(Connection& c);
    void dispatch(Connection& c, SimpleRequest&& parsed);
    void take(Connection& c, Routed&& routed);
    void answer(Connection& c, Reply&& reply, bool close = false);
    void continueSending(Connection& c);
    void logAnswer(const Connection& c);
    void handOver(Connection& c);
    void closeConnection(Connection& c);
    void runCompletions();
    void sweep(Clock::time_point now);
    void bury();
    const std::string& currentDate();
};

const std::string& NetworkLoop::Impl::currentDate() {
    std::time_t now = std::time(nullptr);
    if (now != dateSecond) {
        dateSecond = now;
        date = httpDate(now);
    }
    return date;
}

void NetworkLoop::Impl::acceptAll() {
    for (std::size_t i = 0; i < kAcceptsPerWake; ++i) {
        auto c = std::make_unique<Connection>();
        c->addressLength = sizeof c->address;
        c->fd = accept4(listener, reinterpret_cast<sockaddr*>(&c->address), &c->addressLength,
                        SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c->fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors or memory: the pending connections wait in the backlog
                // instead of waking this loop again at once.
                epoll_ctl(epoll, EPOLL_CTL_DEL, listener, nullptr);
                listening = false;
                resumeListening = Clock::now() + std::chrono::milliseconds(100);
            }
            return;
        }
        if (!hooks.enter(c->peer())) {
            close(c->fd);
            continue;
        }
        int on = 1;  // small answers go out at once instead of waiting for an acknowledgement
        setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        c->client = clientText(c->peer());
        c->key = nextKey++;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        event.data.u64 = c->key;
        if (epoll_ctl(epoll, EPOLL_CTL_ADD, c->fd, &event) != 0) {
            close(c->fd);
            hooks.leave(c->peer());
            continue;
        }
        Connection& added = *c;
        connections.emplace(added.key, std::move(c));
        readRequests(added);  // deferred accepting: the request is usually there already
    }
}

void NetworkLoop::Impl::onEvent(Connection& c, std::uint32_t events) {
    if (events & EPOLLERR) return closeConnection(c);
    switch (c.state) {
    case Connection::State::Sending:
        if (events & (EPOLLOUT | EPOLLHUP)) continueSending(c);
        readRequests(c);  // a next request may be waiting behind the answer
        break;
    case Connection::State::Reading:
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) readRequests(c);
        break;
    case Connection::State::Working:
        // Nobody is left to answer; the work's answer is dropped when it comes.
        if (events & EPOLLHUP) closeConnection(c);
        break;
    }
}

void NetworkLoop::Impl::readRequests(Connection& c) {
    while (!c.gone && c.state == Connection::State::Reading) {
        ssize_t n = recv(c.fd, buffer.data(), buffer.size(), MSG_PEEK);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) closeConnection(c);
            return;
        }
        if (n == 0) return closeConnection(c);  // the client is done
        auto parsed = parseSimpleRequest(
            std::string_view(buffer.data(), static_cast<std::size_t>(n)), simple);
        switch (parsed.kind) {
        case SimpleRequest::Kind::Other: return handOver(c);
        case SimpleRequest::Kind::Incomplete:
            if (++c.incompleteLooks > kMaxIncompleteLooks ||
                static_cast<std::size_t>(n) == buffer.size())
                handOver(c);
            return;  // the rest wakes this loop when it comes
        case SimpleRequest::Kind::Complete: break;
        }
        // The bytes looked at are queued: this takes exactly them.
        if (recv(c.fd, buffer.data(), parsed.length, 0) != static_cast<ssize_t>(parsed.length))
            return closeConnection(c);
        c.incompleteLooks = 0;
        dispatch(c, std::move(parsed));
    }
}

void NetworkLoop::Impl::dispatch(Connection& c, SimpleRequest&& parsed) {
    c.started = Clock::now();
    c.closeAfter = parsed.close;
    HttpRequest& request = parsed.request;
    request.client = c.client;
    c.method = request.method;
    c.path = request.path;
    Routed routed;
    try {
        routed = hooks.route(request);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "request failed: %s\n", e.what());
        return answer(c, failedAnswer());
    }
    take(c, std::move(routed));
}

void NetworkLoop::Impl::take(Connection& c, Routed&& routed) {
    if (routed.reply) return answer(c, std::move(*routed.reply));
    if (hooks.quiesced()) return answer(c, stoppingAnswer(), true);
    c.state = Connection::State::Working;
    if (routed.start) {
        routed.start([done = completions, key = c.key](Routed next) {
            done->post(key, std::move(next));
        });
        return;
    }
    bool taken = routed.pool->submit(
        [done = completions, key = c.key, work = std::move(routed.work)] {
            Reply reply;
            try {
                reply = work();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "request failed: %s\n", e.what());
                reply = failedAnswer();
            }
            done->post(key, Routed::now(std::move(reply)));
        });
    if (!taken) answer(c, stoppingAnswer());
}

void NetworkLoop::Impl::answer(Connection& c, Reply&& reply, bool close) {
    if (close) c.closeAfter = true;
    c.status = reply.status;
    std::uint64_t length = bodyBytes(reply);
    c.out.begin(answerHead(reply, length, c.closeAfter, currentDate()), std::move(reply));
    c.state = Connection::State::Sending;
    continueSending(c);
}

void NetworkLoop::Impl::logAnswer(const Connection& c) {
    if (c.status != 0 && hooks.log)
        hooks.log(c.method, c.path, c.status,
                  std::chrono::duration<double>(Clock::now() - c.started).count());
}

void NetworkLoop::Impl::continueSending(Connection& c) {
    c.since = Clock::now();
    switch (c.out.sendTo(c.fd)) {
    case OutgoingAnswer::Progress::Blocked: return;  // EPOLLOUT brings it back
    case OutgoingAnswer::Progress::Failed:
        logAnswer(c);
        return closeConnection(c);
    case OutgoingAnswer::Progress::Done: break;
    }
    logAnswer(c);
    c.status = 0;
    c.out = OutgoingAnswer();  // lets the body's file and pieces go
    if (c.closeAfter) return closeConnection(c);
    c.state = Connection::State::Reading;
}

void NetworkLoop::Impl::handOver(Connection& c) {
    epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    hooks.leave(c.peer());
    hooks.handOver(c.fd, c.peer(), c.addressLength, c.since);
    c.fd = -1;
    c.gone = true;
    graveyard.push_back(c.key);
}

void NetworkLoop::Impl::closeConnection(Connection& c) {
    if (c.gone) return;
    close(c.fd);  // also takes it out of the epoll set
    hooks.leave(c.peer());
    c.fd = -1;
    c.gone = true;
    graveyard.push_back(c.key);
}

void NetworkLoop::Impl::runCompletions() {
    for (auto& [key, routed] : completions->take()) {
        auto found = connections.find(key);
        if (found == connections.end() || found->second->gone) continue;
        Connection& c = *found->second;
        take(c, std::move(routed));
        readRequests(c);  // a next request may have arrived meanwhile
    }
}

void NetworkLoop::Impl::sweep(Clock::time_point now) {
    if (!listening && now >= resumeListening) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kListenerKey;
        listening = epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &event) == 0;
    }
    // The library's limits, kept here too: a whole head within the head time from the
    // connection or the previous answer, and no stalled answer beyond the idle time.
    for (auto& [key, c] : connections) {
        if (c->gone) continue;
        Waiting waiting = c->state == Connection::State::Reading   ? Waiting::Head
                          : c->state == Connection::State::Sending ? Waiting::Answer
                                                                   : Waiting::Nothing;
        if (timedOut(waiting, c->since, now, limits)) closeConnection(*c);
    }
}

void NetworkLoop::Impl::bury() {
    for (std::uint64_t key : graveyard) connections.erase(key);
    graveyard.clear();
}

void NetworkLoop::Impl::run() {
    // A client gone while its answer is sent must not end the process with SIGPIPE
    // (sendfile has no MSG_NOSIGNAL); blocked, it stays pending on this thread alone.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    constexpr int kEvents = 128;
    epoll_event events[kEvents];
    auto lastSweep = Clock::now();
    while (running) {
        int n = epoll_wait(epoll, events, kEvents, 500);
        for (int i = 0; i < n; ++i) {
            std::uint64_t key = events[i].data.u64;
            if (key == kListenerKey) {
                acceptAll();
            } else if (key == kWakeKey) {
                runCompletions();
            } else if (auto found = connections.find(key);
                       found != connections.end() && !found->second->gone) {
                onEvent(*found->second, events[i].events);
            }
        }
        auto now = Clock::now();
        if (now - lastSweep >= std::chrono::milliseconds(500)) {
            sweep(now);
            lastSweep = now;
        }
        bury();
    }
    runCompletions();  // what finished work answered before the stop, as far as it goes
}

NetworkLoop::NetworkLoop(int listener, const HttpLimits& limits, Hooks hooks)
    : impl_(std::make_unique<Impl>(listener, limits, std::move(hooks))) {}

NetworkLoop::~NetworkLoop() { stop(); }

void NetworkLoop::start() {
    Impl& d = *impl_;
    // A connection is accepted once its first bytes have arrived, so the loop meets it with its
    // request instead of waiting for it; one that sends nothing is accepted (and then timed out
    // like any other) after about a second.
    int seconds = 1;
    setsockopt(d.listener, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds);
    d.epoll = epoll_create1(EPOLL_CLOEXEC);
    if (d.epoll < 0 || d.completions->wake < 0)
        throw std::runtime_error("cannot start a network thread");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenerKey;
    epoll_ctl(d.epoll, EPOLL_CTL_ADD, d.listener, &event);
    event.data.u64 = kWakeKey;
    epoll_ctl(d.epoll, EPOLL_CTL_ADD, d.completions->wake, &event);
    d.running = true;
    d.thread = std::thread([&d] { d.run(); });
}

void NetworkLoop::stop() {
    Impl& d = *impl_;
    if (d.thread.joinable()) {
        d.running = false;
        std::uint64_t one = 1;
        ssize_t ignored = write(d.completions->wake, &one, sizeof one);
        (void)ignored;
        d.thread.join();
    }
    for (auto& [key, c] : d.connections) d.closeConnection(*c);
    d.bury();
    if (d.listener >= 0) close(d.listener);
    d.listener = -1;
    if (d.epoll >= 0) close(d.epoll);
    d.epoll = -1;
}

}  // namespace corvada::service
