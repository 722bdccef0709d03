/*
 * Serves HTTP on a loopback port with answers written by a test's script. The constructor binds an
 * ephemeral port and starts an accept thread. That thread polls the listener, counts each accepted
 * connection and gives it its own thread, which reads the request head, passes the target to the
 * script and closes the socket. stopping_, set under mutex_ and signalled through stopped_, ends
 * both the accept loop and any script waiting in pause(). The destructor joins the acceptor before
 * the connection threads, so connections_ no longer grows while it is being joined.
 */
#include "scriptednode.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvada::service::test {
namespace {

// Binding the zero-filled address asks for port 0, so the kernel picks a free port, and
// getsockname reads it back into port; any failure returns -1.
int listenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The request target of the head read from fd ("" when the client went away first).
std::string readTarget(int fd) {
    std::string head;
    char buffer[1024];
    // Reads until the blank line that ends the head, or up to 16384 bytes. The target lies between
    // the first two spaces, so "GET /a?b HTTP/1.1" gives "/a?b".
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return "";
        head.append(buffer, static_cast<std::size_t>(n));
    }
    auto start = head.find(' ') + 1;
    return head.substr(start, head.find(' ', start) - start);
}

}  // namespace

ScriptedNode::ScriptedNode(Script script) : script_(std::move(script)) {
    listener_ = listenOnLoopback(port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedNode::~ScriptedNode() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    acceptor_.join();
    for (auto& t : connections_) t.join();
    if (listener_ >= 0) ::close(listener_);
}

std::string ScriptedNode::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool ScriptedNode::pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    // wait_for returns true once stopping_ has turned true; negated, true means the whole time
    // passed.
    return !stopped_.wait_for(lock, time, [this] { return stopping_.load(); });
}

void ScriptedNode::sendBytes(int fd, const std::string& bytes) {
    (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void ScriptedNode::answer(int fd, int status, const std::string& body) {
    sendBytes(fd, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

std::string ScriptedNode::unreachableUrl() {
    int port = 0;
    int fd = listenOnLoopback(port);
    ::close(fd);  // nothing listens there any more
    return "http://127.0.0.1:" + std::to_string(port);
}

void ScriptedNode::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms timeout bounds how long the loop takes to see stopping_.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before the head is read, so connections that never send a head count too.
        ++requests_;
        connections_.emplace_back([this, fd] {
            const std::string target = readTarget(fd);
            if (!target.empty()) script_(*this, fd, target);
            ::close(fd);
        });
    }
}

}  // namespace corvada::service::test
