#include "rawlistener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace corvada::test {

namespace {

int loopbackSocket(int backlog, int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd, backlog) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    return fd;
}

int connectTo(int port, bool blocking) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const int rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (blocking && rc != 0) throw std::runtime_error("filler connection failed");
    return fd;
}

// Reads the header block and as many body bytes as Content-Length announces.
std::string readRequest(int connection) {
    std::string data;
    char buffer[65536];
    size_t wanted = std::string::npos;
    while (wanted == std::string::npos || data.size() < wanted) {
        const ssize_t n = read(connection, buffer, sizeof buffer);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
        const size_t end = data.find("\r\n\r\n");
        if (wanted == std::string::npos && end != std::string::npos) {
            size_t bodyLength = 0;
            const size_t at = data.find("\r\nContent-Length: ");
            if (at != std::string::npos && at < end) bodyLength = std::stoul(data.substr(at + 18));
            wanted = end + 4 + bodyLength;
        }
    }
    return data;
}

}  // namespace

RawListener::RawListener(std::vector<std::optional<std::string>> replies) : replies_(std::move(replies)) {
    listenFd_ = loopbackSocket(16, port_);
    thread_ = std::thread([this] { serve(); });
}

RawListener::~RawListener() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    shutdown(listenFd_, SHUT_RDWR);  // wakes the blocked accept()
    thread_.join();
    close(listenFd_);
}

std::string RawListener::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawListener::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawListener::serve() {
    for (const auto& reply : replies_) {
        const int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        handle(connection, reply);
        close(connection);
    }
}

void RawListener::handle(int connection, const std::optional<std::string>& reply) {
    const std::string request = readRequest(connection);
    std::unique_lock lock(mutex_);
    requests_.push_back(request);
    if (!reply) {
        stopped_.wait(lock, [this] { return stopping_; });
        return;
    }
    lock.unlock();
    size_t sent = 0;
    while (sent < reply->size()) {
        const ssize_t n = write(connection, reply->data() + sent, reply->size() - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
}

int refusedPort() {
    int port = 0;
    close(loopbackSocket(1, port));
    return port;
}

UnansweredListener::UnansweredListener() {
    listenFd_ = loopbackSocket(0, port_);
    // With a backlog of 0 one completed connection fills the queue; the kernel then drops
    // every further SYN, which the connecting side sees as silence.
    fillers_.push_back(connectTo(port_, true));
    for (int i = 0; i < 2; ++i) fillers_.push_back(connectTo(port_, false));
}

UnansweredListener::~UnansweredListener() {
    for (const int fd : fillers_) close(fd);
    close(listenFd_);
}

}  // namespace corvada::test
