/*
 * The constructor binds a loopback listener on a kernel-chosen port and starts an acceptor thread.
 * Each accepted connection gets a worker running serve, which reads the request as the Plan says,
 * answers, then stalls or trickles. Stalled and trickling workers wait on stopped_, while threads
 * blocked in poll also watch the stop pipe. The destructor sets stopping_, signals both, and joins
 * every thread before closing descriptors. The counters are shared under mutex_.
 */
#include "support/slowserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "support/sendall.h"

namespace corvada::test {
namespace {

// Checks each line after a CRLF for the header, ignoring case, and parses its value; stoul skips
// the space after the colon. A head without the header gives 0, so such a request is taken to have
// no body.
std::size_t contentLength(const std::string& head) {
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        if (strncasecmp(head.c_str() + at, "Content-Length:", 15) == 0)
            return std::stoul(head.substr(at + 15));
    }
    return 0;
}


}  // namespace

SlowServer::SlowServer(Plan plan) : plan_(std::move(plan)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port zero in the zeroed address lets the kernel choose; getsockname reads the chosen port
    // back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Set on the listener before listen, so the sockets it accepts start with that buffer size.
    if (plan_.receiveBuffer > 0)
        ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &plan_.receiveBuffer, sizeof plan_.receiveBuffer);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe(stopPipe_) != 0)
        throw std::runtime_error("the slow server could not listen");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

SlowServer::~SlowServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Releases workers waiting in stall or trickle; the pipe write below wakes threads in poll.
    stopped_.notify_all();
    // Wakes the acceptor; a full pipe means it is woken already.
    const ssize_t woken = ::write(stopPipe_[1], "x", 1);
    (void)woken;
    // The acceptor is joined first, so workers_ no longer grows while the workers are joined.
    acceptor_.join();
    for (std::thread& worker : workers_) worker.join();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string SlowServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

long long SlowServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int SlowServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

int SlowServer::ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

bool SlowServer::waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    // Waits with no timeout. The stop pipe is never drained, so once written, every later call
    // returns false at once.
    return ::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN);
}

void SlowServer::stall() {
    std::unique_lock lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
}

void SlowServer::acceptLoop() {
    while (waitReadable(listenFd_)) {
        const int connection = ::accept(listenFd_, nullptr, nullptr);
        if (connection < 0) continue;
        std::lock_guard lock(mutex_);
        ++connections_;
        workers_.emplace_back([this, connection] {
            serve(connection);
            ::close(connection);
            std::lock_guard done(mutex_);
            // Counted after the close, so ended() includes a connection only once its socket is
            // gone.
            ++ended_;
        });
    }
}

// Example: readBeforeStall 1000 and Content-Length 5000. Once the head is seen, each read asks for
// at most 1000 minus bodyRead. When 1000 body bytes are in, the check below stalls, and the answer
// is never sent.
void SlowServer::serve(int connection) {
    std::string request;
    char buffer[16384];
    std::size_t headEnd = std::string::npos;
    std::size_t bodyRead = 0;
    while (true) {
        if (headEnd != std::string::npos) {
            // bodyRead still holds the previous pass's count until this line, so the received_
            // update below adds only the newly read body bytes.
            bodyRead = request.size() - headEnd;
            const std::size_t wanted = contentLength(request.substr(0, headEnd));
            if (bodyRead >= plan_.readBeforeStall && bodyRead < wanted) return stall();
            if (bodyRead >= wanted) break;
        }
        if (!waitReadable(connection)) return;
        // Before the head is complete, the whole buffer may be filled, which can take body bytes
        // past readBeforeStall. After it, a read never goes past that limit. The max with 1 keeps
        // a readChunk of 0 from asking recv for nothing.
        const std::size_t room =
            std::min(headEnd == std::string::npos ? sizeof buffer : plan_.readBeforeStall - bodyRead,
                     std::min(sizeof buffer, plan_.readChunk));
        const ssize_t got = ::recv(connection, buffer, std::max<std::size_t>(room, 1), 0);
        if (got <= 0) return;
        // The pause comes after each read, so the reader stays slow even when data is waiting.
        if (plan_.readPause.count() > 0) std::this_thread::sleep_for(plan_.readPause);
        request.append(buffer, static_cast<std::size_t>(got));
        if (headEnd == std::string::npos && request.find("\r\n\r\n") != std::string::npos)
            headEnd = request.find("\r\n\r\n") + 4;
        if (headEnd != std::string::npos) {
            std::lock_guard lock(mutex_);
            received_ += static_cast<long long>(request.size() - headEnd - bodyRead);
        }
    }
    std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    if (plan_.announceLength) head += "Content-Length: " + std::to_string(plan_.body.size()) + "\r\n";
    head += "\r\n";
    // A sendBeforeStall larger than the body is clamped, and the answer then goes out whole.
    const std::size_t sent = std::min(plan_.sendBeforeStall, plan_.body.size());
    if (!sendAll(connection, head.data(), head.size()) || !sendAll(connection, plan_.body.data(), sent))
        return;
    // The whole body is sent; returning lets the worker close the connection.
    if (sent >= plan_.body.size()) return;
    if (plan_.trickleEvery.count() > 0) return trickle(connection, sent);
    stall();
}

void SlowServer::trickle(int connection, std::size_t from) {
    std::unique_lock lock(mutex_);
    for (std::size_t at = from; at < plan_.body.size(); ++at) {
        // wait_for returns true as soon as stopping_ is set, ending the trickle early. Example: a
        // 10-byte body, 4 sent and trickleEvery 50 ms sends the last 6 bytes over about 300 ms,
        // and then the connection closes.
        if (stopped_.wait_for(lock, plan_.trickleEvery, [this] { return stopping_; })) return;
        if (!sendAll(connection, plan_.body.data() + at, 1)) return;
    }
}

}  // namespace corvada::test
