#include "service/http/networkloop.h"

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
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
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "service/http/answerhead.h"
#include "service/http/outgoinganswer.h"
#include "service/http/requesthead.h"
#include "service/http/socketaddress.h"

namespace corvada::service {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kListenerKey = 0;
constexpr std::uint64_t kWakeKey = 1;
// Bytes read at a time while a head is awaited: a connection holds at most this beyond the
// head limit.
constexpr std::size_t kHeadReadBytes = 16 * 1024;
// A body of a declared length is read in larger pieces.
constexpr std::size_t kBodyReadBytes = 256 * 1024;
// What a closing connection reads and throws away before it gives up waiting for the client's
// end (so the close never resets an answer still on its way).
constexpr std::size_t kDrainBytes = 1024 * 1024;
// New connections taken per wake-up of the listener: a burst of them (each with a TLS handshake
// to run) is then served in turn with the connections already open, not ahead of them all.
constexpr std::size_t kAcceptsPerWake = 8;
// Requests a connection has answered in one turn before the others get theirs: a long pipeline
// is then served in turns with them, not all of it first.
constexpr std::size_t kRequestsPerTurn = 32;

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
    // Closing: the answer is out and the sending side shut; what the client still sends is
    // read and dropped until it closes too, so the close never resets the answer.
    enum class State { Reading, Working, Sending, Closing };

    int fd = -1;
    SSL* tls = nullptr;  // on a TLS listener
    std::uint64_t key = 0;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    std::string client;
    State state = State::Reading;
    bool gone = false;  // closed or handed over; erased after the current round of events
    Clock::time_point since = Clock::now();  // of the last answer, or of progress sending one
    bool closeAfter = false;
    bool clientCloses = false;  // the request itself asked for the close
    bool headOnly = false;  // a HEAD: the answer's head without its body
    // Bytes read and not yet taken (from inAt on): the rest of a pipeline, a partial head.
    std::string in;
    std::size_t inAt = 0;
    // The accepted head whose body is still arriving, and its chunked reading.
    std::optional<RequestHead> head;
    std::optional<ChunkedBody> chunked;
    bool continueSent = false;
    std::size_t drained = 0;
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
        headLimits.maxHeadBytes = limits.maxHeadBytes;
        headLimits.maxHeaderCount = limits.maxHeaderCount;
        headLimits.maxBodyBytes = limits.maxBodyBytes;
    }

    int listener;
    HttpLimits limits;
    Hooks hooks;
    HeadLimits headLimits;
    int epoll = -1;
    std::shared_ptr<Completions> completions = std::make_shared<Completions>();
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::vector<std::uint64_t> graveyard;
    // Connections that used up their turn with requests left: served again after the next look
    // for events.
    std::vector<std::uint64_t> again;
    std::uint64_t nextKey = 2;
    // Bytes are read here first, so a connection keeps only what it has not taken yet (usually
    // nothing) and an idle one holds no buffer.
    std::vector<char> scratch = std::vector<char>(kBodyReadBytes);
    std::atomic<bool> running{false};
    std::thread thread;
    // Connections this loop holds, read by the others when they balance.
    std::atomic<unsigned> open{0};
    std::vector<Impl*> siblings;  // the server's other loops
    // Connections handed over by the others, taken on the next wake-up; closed at the stop.
    std::mutex inboxMutex;
    std::vector<std::unique_ptr<Connection>> inbox;
    bool inboxClosed = false;
    bool listening = true;
    Clock::time_point resumeListening;
    std::time_t dateSecond = 0;
    std::string date;

    void run();
    void acceptAll();
    void onEvent(Connection& c, std::uint32_t events);
    void readRequests(Connection& c);
    bool takeBuffered(Connection& c);
    bool readMore(Connection& c);
    void sendContinue(Connection& c);
    void refuse(Connection& c, int status, std::string reason);
    void dispatch(Connection& c, RequestHead&& head, std::string&& body);
    void take(Connection& c, Routed&& routed);
    void answer(Connection& c, Reply&& reply, bool close = false);
    void continueSending(Connection& c);
    void logAnswer(const Connection& c);
    void beginClosing(Connection& c);
    void drain(Connection& c);
    void closeConnection(Connection& c);
    void balance(Connection& c);
    bool give(std::unique_ptr<Connection>& c);
    void adoptArrivals();
    void closeHandedOver(Connection& c);
    Connection* watch(std::unique_ptr<Connection> c);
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
        if (hooks.tls) {
            c->tls = SSL_new(hooks.tls);
            if (!c->tls || SSL_set_fd(c->tls, c->fd) != 1) {
                if (c->tls) SSL_free(c->tls);
                close(c->fd);
                hooks.leave(c->peer());
                continue;
            }
            SSL_set_accept_state(c->tls);  // the first read runs the handshake
        }
        Connection* added = watch(std::move(c));
        if (!added) continue;
        open.fetch_add(1, std::memory_order_relaxed);
        // Deferred accepting: a plain request is usually there already and cheap to take. A
        // TLS handshake costs far more, so it waits for its event like any other reading.
        if (!added->tls) readRequests(*added);
    }
}

void NetworkLoop::Impl::onEvent(Connection& c, std::uint32_t events) {
    if (events & EPOLLERR) return closeConnection(c);
    switch (c.state) {
    case Connection::State::Sending:
        // TLS may need to read before it can write (a key update), and the reverse.
        if ((events & (EPOLLOUT | EPOLLHUP)) || (c.tls && (events & EPOLLIN))) continueSending(c);
        readRequests(c);  // a next request may be waiting behind the answer
        break;
    case Connection::State::Reading:
        if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) || (c.tls && (events & EPOLLOUT)))
            readRequests(c);
        break;
    case Connection::State::Working:
        // Nobody is left to answer; the work's answer is dropped when it comes.
        if (events & EPOLLHUP) closeConnection(c);
        break;
    case Connection::State::Closing:
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) drain(c);
        break;
    }
}

// Requests are read into the connection's own buffer and taken from there one by one, so a
// pipeline of any length is answered in order and no byte is left waiting in the socket.
void NetworkLoop::Impl::readRequests(Connection& c) {
    for (std::size_t taken = 0; !c.gone && c.state == Connection::State::Reading;) {
        if (taken == kRequestsPerTurn) {
            // Edge-triggered: no event comes for bytes already read, so it is queued here.
            again.push_back(c.key);
            return;
        }
        if (takeBuffered(c))
            ++taken;
        else if (!readMore(c))
            return;
    }
}

// Takes the next request from the buffer, or refuses its head; false when more bytes are needed.
bool NetworkLoop::Impl::takeBuffered(Connection& c) {
    if (!c.head) {
        if (c.inAt == c.in.size()) return false;
        RequestHead head = parseRequestHead(
            std::string_view(c.in.data() + c.inAt, c.in.size() - c.inAt), headLimits);
        switch (head.verdict) {
        case RequestHead::Verdict::Incomplete: return false;
        case RequestHead::Verdict::Refused:
            refuse(c, head.status, head.reason);
            return true;
        case RequestHead::Verdict::Accepted: break;
        }
        if (head.body == RequestHead::Body::Chunked) c.chunked.emplace(headLimits.maxBodyBytes);
        c.head = std::move(head);
        c.since = Clock::now();  // from here on a body that stalls meets the idle time
    }
    const RequestHead& head = *c.head;
    const std::size_t bodyAt = c.inAt + head.length;
    std::string_view arrived(c.in.data() + bodyAt, c.in.size() - bodyAt);
    std::string body;
    std::size_t end = bodyAt;
    switch (head.body) {
    case RequestHead::Body::None: break;
    case RequestHead::Body::Length:
        if (arrived.size() < head.contentLength) {
            sendContinue(c);
            return false;
        }
        body = std::string(arrived.substr(0, static_cast<std::size_t>(head.contentLength)));
        end += static_cast<std::size_t>(head.contentLength);
        break;
    case RequestHead::Body::Chunked:
        switch (c.chunked->feed(arrived)) {
        case ChunkedBody::State::Incomplete:
            // Chunk framing costs at most a few bytes per byte of body; more is not a body.
            if (arrived.size() > 2 * headLimits.maxBodyBytes + 64 * 1024) {
                refuse(c, 413, "The request body is too large");
                return true;
            }
            sendContinue(c);
            return false;
        case ChunkedBody::State::Refused:
            refuse(c, c.chunked->status(), c.chunked->reason());
            return true;
        case ChunkedBody::State::Complete: break;
        }
        end += c.chunked->length();
        body = c.chunked->takeBody();
        break;
    }
    RequestHead taken = std::move(*c.head);
    c.head.reset();
    c.chunked.reset();
    c.continueSent = false;
    c.inAt = end;
    if (c.inAt == c.in.size()) {
        c.in.clear();
        c.inAt = 0;
        if (c.in.capacity() > 64 * 1024) c.in.shrink_to_fit();  // a large body's room
    }
    dispatch(c, std::move(taken), std::move(body));
    return true;
}

// Reads what the socket holds, once; false when nothing came (the connection may be closed).
bool NetworkLoop::Impl::readMore(Connection& c) {
    if (c.inAt > 0 && (c.inAt == c.in.size() || c.inAt >= c.in.size() / 2)) {
        c.in.erase(0, c.inAt);  // rarely: taken bytes are dropped once they are half the buffer
        c.inAt = 0;
    }
    std::size_t want = kHeadReadBytes;
    if (c.head && c.head->body == RequestHead::Body::Length)
        want = std::max(want, std::min<std::size_t>(
                                  kBodyReadBytes, static_cast<std::size_t>(c.head->contentLength)));
    else if (c.head)
        want = kBodyReadBytes;
    if (c.tls) {
        // SSL_get_error reads the thread's error queue: another connection's failure left
        // there would be taken for this one's.
        ERR_clear_error();
        int n = SSL_read(c.tls, scratch.data(), static_cast<int>(want));
        if (n > 0) {
            c.in.append(scratch.data(), static_cast<std::size_t>(n));
            if (c.head) c.since = Clock::now();
            return true;
        }
        int error = SSL_get_error(c.tls, n);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) closeConnection(c);
        return false;
    }
    ssize_t n = recv(c.fd, scratch.data(), want, 0);
    if (n > 0) c.in.append(scratch.data(), static_cast<std::size_t>(n));
    if (n < 0) {
        if (errno == EINTR) return true;
        if (errno != EAGAIN && errno != EWOULDBLOCK) closeConnection(c);
        return false;
    }
    if (n == 0) {  // the client is done; a request it did not finish is not answered
        closeConnection(c);
        return false;
    }
    if (c.head) c.since = Clock::now();
    return true;
}

// "Expect: 100-continue": the client waits for this before it sends the body. Sent once, and
// only while the body has not arrived; a full socket drops it (the client then sends anyway).
void NetworkLoop::Impl::sendContinue(Connection& c) {
    // Over TLS a write that blocks must be retried as it was, before any other: the client
    // then sends its body after its own short wait instead.
    if (!c.head || !c.head->expectContinue || c.continueSent || c.tls) return;
    c.continueSent = true;
    static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    ssize_t ignored = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
    (void)ignored;
}

// A head or body the engine does not accept: answered, then the connection closes, since the
// bytes after it cannot be trusted to be a next request.
void NetworkLoop::Impl::refuse(Connection& c, int status, std::string reason) {
    c.head.reset();
    c.chunked.reset();
    c.in.clear();
    c.inAt = 0;
    c.started = Clock::now();
    c.method.clear();
    c.path.clear();
    c.headOnly = false;
    c.closeAfter = true;
    c.clientCloses = false;
    answer(c, Reply::text(std::move(reason), status), true);
}

void NetworkLoop::Impl::dispatch(Connection& c, RequestHead&& head, std::string&& body) {
    c.started = Clock::now();
    c.closeAfter = head.close;
    c.clientCloses = head.close;
    c.headOnly = head.method == "HEAD";
    HttpRequest request;
    request.method = std::move(head.method);
    splitTarget(head.target, request.path, request.query);
    request.headers = std::move(head.headers);
    request.body = std::move(body);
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
    std::string head = answerHead(reply, length, c.closeAfter, currentDate());
    if (c.headOnly) reply = Reply();  // its length stays in the head
    c.out.begin(std::move(head), std::move(reply));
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
    switch (c.tls ? c.out.sendTo(c.tls) : c.out.sendTo(c.fd)) {
    case OutgoingAnswer::Progress::Blocked: return;  // EPOLLOUT brings it back
    case OutgoingAnswer::Progress::Failed:
        logAnswer(c);
        return closeConnection(c);
    case OutgoingAnswer::Progress::Done: break;
    }
    logAnswer(c);
    c.status = 0;
    c.out = OutgoingAnswer();  // lets the body's file and pieces go
    if (c.closeAfter) return beginClosing(c);
    c.state = Connection::State::Reading;
    balance(c);
}

void NetworkLoop::Impl::beginClosing(Connection& c) {
    bool notified = true;  // the close_notify is with the kernel
    if (c.tls) {
        ERR_clear_error();
        notified = SSL_shutdown(c.tls) >= 0;  // as far as the socket takes it now
        ERR_clear_error();
    }
    // A client that asked for the close sends nothing more (RFC 9112 9.6), so with nothing of
    // its unread the connection closes at once, as nginx does: the answer still leaves in full,
    // ahead of the end of the stream. Anything more from it makes it a staged close instead.
    if (c.clientCloses && notified && c.inAt == c.in.size() && !(c.tls && SSL_has_pending(c.tls))) {
        ssize_t n = recv(c.fd, scratch.data(), scratch.size(), 0);
        if (n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
            return closeConnection(c);
        if (n > 0) c.drained += static_cast<std::size_t>(n);
    }
    shutdown(c.fd, SHUT_WR);  // the answer is followed by the end of the stream
    c.state = Connection::State::Closing;
    c.since = Clock::now();
    c.in.clear();
    c.in.shrink_to_fit();
    c.inAt = 0;
    drain(c);
}

void NetworkLoop::Impl::drain(Connection& c) {
    while (!c.gone) {
        ssize_t n = recv(c.fd, scratch.data(), scratch.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        c.drained += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        if (n <= 0 || c.drained > kDrainBytes) closeConnection(c);
    }
}

void NetworkLoop::Impl::closeConnection(Connection& c) {
    if (c.gone) return;
    closeHandedOver(c);  // the close also takes it out of the epoll set
    c.gone = true;
    graveyard.push_back(c.key);
    open.fetch_sub(1, std::memory_order_relaxed);
}

// The kernel spreads new connections over the loops' sockets by a hash of their addresses,
// blind to load: a handful of kept-alive connections can land mostly on one thread, whose
// clients then wait while the other idles. So a loop holding two or more connections beyond
// the lightest one hands this one over, between its requests, with nothing of it unread.
void NetworkLoop::Impl::balance(Connection& c) {
    if (siblings.empty() || c.gone || c.inAt != c.in.size() || c.head ||
        (c.tls && SSL_has_pending(c.tls)))
        return;
    const unsigned mine = open.load(std::memory_order_relaxed);
    Impl* lightest = nullptr;
    unsigned least = mine;
    for (Impl* other : siblings) {
        unsigned n = other->open.load(std::memory_order_relaxed);
        if (n < least) {
            least = n;
            lightest = other;
        }
    }
    if (!lightest || mine < least + 2) return;
    epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    auto moved = std::make_unique<Connection>(std::move(c));
    c.fd = -1;
    c.tls = nullptr;
    c.gone = true;
    graveyard.push_back(c.key);
    open.fetch_sub(1, std::memory_order_relaxed);
    if (!lightest->give(moved)) closeHandedOver(*moved);  // that loop is stopping
}

// From another loop's thread: false once this loop has stopped.
bool NetworkLoop::Impl::give(std::unique_ptr<Connection>& c) {
    bool first;
    {
        std::lock_guard lock(inboxMutex);
        if (inboxClosed) return false;
        first = inbox.empty();
        inbox.push_back(std::move(c));
        open.fetch_add(1, std::memory_order_relaxed);
    }
    if (first) {
        std::uint64_t one = 1;
        ssize_t ignored = write(completions->wake, &one, sizeof one);
        (void)ignored;  // a full counter still wakes the loop
    }
    return true;
}

void NetworkLoop::Impl::adoptArrivals() {
    std::vector<std::unique_ptr<Connection>> arrived;
    {
        std::lock_guard lock(inboxMutex);
        arrived.swap(inbox);
    }
    for (auto& c : arrived) {
        if (Connection* added = watch(std::move(c)))
            readRequests(*added);  // its next request may be here already
        else
            open.fetch_sub(1, std::memory_order_relaxed);  // counted when it was given
    }
}

// Takes a connection into this loop's set and its epoll set; closes it when it cannot be watched.
Connection* NetworkLoop::Impl::watch(std::unique_ptr<Connection> c) {
    c->key = nextKey++;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.u64 = c->key;
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, c->fd, &event) != 0) {
        closeHandedOver(*c);
        return nullptr;
    }
    Connection& added = *c;
    connections.emplace(added.key, std::move(c));
    return &added;
}

// Closes a connection's socket and TLS and uncounts it; the rest is the caller's (a connection
// on its way from one loop to another is in no loop's set).
void NetworkLoop::Impl::closeHandedOver(Connection& c) {
    if (c.tls) SSL_free(c.tls);
    c.tls = nullptr;
    close(c.fd);
    hooks.leave(c.peer());
    c.fd = -1;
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
    // A whole head within the head time from the connection or the previous answer, no
    // stalled body or answer beyond the idle time, and a closing client given a moment.
    for (auto& [key, c] : connections) {
        if (c->gone) continue;
        Waiting waiting = Waiting::Nothing;
        switch (c->state) {
        case Connection::State::Reading: waiting = c->head ? Waiting::Traffic : Waiting::Head; break;
        case Connection::State::Sending: waiting = Waiting::Traffic; break;
        case Connection::State::Closing: waiting = Waiting::Close; break;
        case Connection::State::Working: break;
        }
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
        int n = epoll_wait(epoll, events, kEvents, again.empty() ? 500 : 0);
        std::vector<std::uint64_t> turn = std::exchange(again, {});
        for (int i = 0; i < n; ++i) {
            std::uint64_t key = events[i].data.u64;
            if (key == kListenerKey) {
                acceptAll();
            } else if (key == kWakeKey) {
                runCompletions();
                adoptArrivals();
            } else if (auto found = connections.find(key);
                       found != connections.end() && !found->second->gone) {
                onEvent(*found->second, events[i].events);
            }
        }
        for (std::uint64_t key : turn)
            if (auto found = connections.find(key); found != connections.end() && !found->second->gone)
                readRequests(*found->second);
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

void NetworkLoop::balanceWith(const std::vector<NetworkLoop*>& loops) {
    impl_->siblings.clear();
    for (NetworkLoop* loop : loops)
        if (loop != this) impl_->siblings.push_back(loop->impl_.get());
}

unsigned NetworkLoop::openConnections() const {
    return impl_->open.load(std::memory_order_relaxed);
}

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
    {
        std::lock_guard lock(d.inboxMutex);
        d.inboxClosed = true;
        for (auto& c : d.inbox) d.closeHandedOver(*c);
        d.inbox.clear();
    }
    if (d.listener >= 0) close(d.listener);
    d.listener = -1;
    if (d.epoll >= 0) close(d.epoll);
    d.epoll = -1;
}

}  // namespace corvada::service
