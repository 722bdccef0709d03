/*
 * Implements a loopback proxy that speaks either HTTP (CONNECT and absolute-form requests) or
 * SOCKS5, records each destination it is asked for, and connects onward only through openTarget.
 * The constructor binds an ephemeral port and starts acceptLoop, which hands each client to a
 * worker thread running serve. serveHttp and serveSocks parse the request, record it and relay
 * bytes both ways. One byte written to the stop pipe wakes the acceptor and every relay, and the
 * destructor then joins all threads.
 */
#include "support/recordingproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/sendall.h"

namespace corvada::test {
namespace {

// Reads exactly n bytes; false when the peer closes first.
bool readExactly(int fd, std::size_t n, std::string& out) {
    // recv is asked for no more than is still missing, so bytes of the next field stay in the
    // socket.
    out.clear();
    char buffer[512];
    while (out.size() < n) {
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, n - out.size()), 0);
        if (got <= 0) return false;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// "host:port" split; port 80 when none is written.
std::pair<std::string, int> hostAndPort(const std::string& authority) {
    // rfind takes the last colon, so "host:8080" splits into host and 8080.
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos) return {authority, 80};
    return {authority.substr(0, colon), std::stoi(authority.substr(colon + 1))};
}

}  // namespace

RecordingProxy::RecordingProxy(Kind kind, std::map<std::string, std::string> names)
    : kind_(kind), names_(std::move(names)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 lets the kernel choose; getsockname writes the chosen port back into the same
    // address.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 || ::pipe(stopPipe_) != 0)
        throw std::runtime_error("the proxy could not listen");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The stop byte is never read, so the pipe stays readable and every poll, in the acceptor and in
// each relay, returns.
RecordingProxy::~RecordingProxy() {
    (void)::write(stopPipe_[1], "x", 1);
    acceptor_.join();
    for (std::thread& worker : workers_) worker.join();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string RecordingProxy::url() const {
    return std::string(kind_ == Kind::Http ? "http" : "socks5h") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordingProxy::Passage> RecordingProxy::passages() const {
    std::lock_guard lock(mutex_);
    return passages_;
}

void RecordingProxy::record(const std::string& how, const std::string& target) {
    std::lock_guard lock(mutex_);
    passages_.push_back({how, target});
}

void RecordingProxy::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // poll has no timeout and waits for a client or the stop byte; the stop byte wins even
        // when a client is also waiting.
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN)) return;
        const int client = ::accept(listenFd_, nullptr, nullptr);
        if (client < 0) continue;
        // Workers are kept until the destructor joins them; the client socket is closed once serve
        // returns, whatever serve returned.
        workers_.emplace_back([this, client] {
            serve(client);
            ::close(client);
        });
    }
}

void RecordingProxy::serve(int client) {
    if (kind_ == Kind::Http) serveHttp(client);
    else serveSocks(client);
}

// Only names of the table and IPv4 addresses are reached; anything else is refused.
int RecordingProxy::openTarget(const std::string& host, int port) const {
    const auto named = names_.find(host);
    // A name from the table is replaced by its address; anything else that is not a dotted IPv4
    // address fails inet_pton and gets -1 without any name lookup.
    const std::string ip = named != names_.end() ? named->second : host;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies both ways until either side closes or the proxy stops.
void RecordingProxy::relay(int client, int target, const std::string& alreadyRead) {
    if (!alreadyRead.empty() && !sendAll(target, alreadyRead)) return;
    char buffer[16384];
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // Polling stopPipe_ as well lets a relay waiting on idle sockets end when the proxy is
        // destroyed.
        if (::poll(fds, 3, -1) <= 0 || (fds[2].revents & POLLIN)) return;
        for (int side = 0; side < 2; ++side) {
            // POLLHUP and POLLERR are handled like input: recv then returns 0 or an error, and the
            // relay ends.
            if (!(fds[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
            if (got <= 0 || !sendAll(fds[1 - side].fd, buffer, static_cast<std::size_t>(got))) return;
        }
    }
}

bool RecordingProxy::serveHttp(int client) {
    std::string head;
    char c;
    // The head is read one byte at a time, so nothing after the blank line is taken from the
    // socket; any body stays there for relay to copy on.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (::recv(client, &c, 1, 0) != 1 || head.size() > 65536) return false;
        head += c;
    }
    const std::size_t space1 = head.find(' ');
    const std::size_t space2 = head.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return false;
    const std::string method = head.substr(0, space1);
    const std::string target = head.substr(space1 + 1, space2 - space1 - 1);
    if (method == "CONNECT") {
        record(method, target);
        const auto [host, port] = hostAndPort(target);
        const int upstream = openTarget(host, port);
        if (upstream < 0) return sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        // The 200 goes out before relaying, so the client starts using the tunnel only once the
        // upstream connection exists.
        if (sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n")) relay(client, upstream, "");
        ::close(upstream);
        return true;
    }
    // An absolute-form request: "GET http://host:port/path HTTP/1.1", sent on in origin form.
    if (target.rfind("http://", 0) != 0) return false;
    const std::size_t pathAt = target.find('/', 7);
    const std::string authority = target.substr(7, pathAt == std::string::npos ? std::string::npos : pathAt - 7);
    const std::string path = pathAt == std::string::npos ? "/" : target.substr(pathAt);
    record(method, authority);
    const auto [host, port] = hostAndPort(authority);
    const int upstream = openTarget(host, port);
    if (upstream < 0) return sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    // The request line is rewritten in origin form, and the rest of the head, from the space
    // before the version on, is sent unchanged.
    relay(client, upstream, method + " " + path + head.substr(space2));
    ::close(upstream);
    return true;
}

bool RecordingProxy::serveSocks(int client) {
    std::string bytes;
    // Greeting: version 5, the methods offered; "no authentication" is chosen.
    if (!readExactly(client, 2, bytes) || bytes[0] != 5) return false;
    std::string methods;
    if (!readExactly(client, static_cast<unsigned char>(bytes[1]), methods)) return false;
    if (!sendAll(client, std::string("\x05\x00", 2))) return false;
    // Request: version, CONNECT, reserved, address type.
    if (!readExactly(client, 4, bytes) || bytes[0] != 5 || bytes[1] != 1) return false;
    std::string host, how;
    std::string address;
    // Address type 3 is a name preceded by its length, 1 is four IPv4 bytes, and any other type is
    // read as 16 IPv6 bytes.
    if (bytes[3] == 3) {
        std::string length;
        if (!readExactly(client, 1, length) || !readExactly(client, static_cast<unsigned char>(length[0]), host))
            return false;
        how = "name";
    } else if (bytes[3] == 1) {
        if (!readExactly(client, 4, address)) return false;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, address.data(), text, sizeof text);
        host = text;
        how = "ipv4";
    } else {
        if (!readExactly(client, 16, address)) return false;
        host = "[ipv6]";
        how = "ipv6";
    }
    std::string portBytes;
    if (!readExactly(client, 2, portBytes)) return false;
    // The port arrives big-endian: bytes 0x1F 0x90 give 31 × 256 + 144 = 8080.
    const int port = (static_cast<unsigned char>(portBytes[0]) << 8) | static_cast<unsigned char>(portBytes[1]);
    record(how, host + ":" + std::to_string(port));
    // An IPv6 target is recorded but never connected to, so it always gets the refusal.
    const int upstream = how == "ipv6" ? -1 : openTarget(host, port);
    const char status = upstream < 0 ? 5 : 0;  // 5: connection refused
    // The reply carries the status and a zero IPv4 address and port, and it is sent before any
    // relaying.
    if (!sendAll(client, std::string("\x05", 1) + status + std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8)))
        return false;
    if (upstream >= 0) {
        relay(client, upstream, "");
        ::close(upstream);
    }
    return true;
}

}  // namespace corvada::test
