#include "service/nodeclient.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

namespace corvada::service {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMaxHeadBytes = 16 * 1024;

struct HostPort {
    std::string host, port;
};

bool splitUrl(const std::string& url, HostPort& out) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) return false;
    if (rest.front() == '[') {  // [IPv6]:port
        auto close = rest.find(']');
        if (close == std::string::npos) return false;
        out.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        out.port = rest.empty() ? "80" : rest.substr(1);
    } else {
        auto colon = rest.rfind(':');
        out.host = rest.substr(0, colon);
        out.port = colon == std::string::npos ? "80" : rest.substr(colon + 1);
    }
    return !out.host.empty() && !out.port.empty() && out.port.size() <= 5 &&
           std::all_of(out.port.begin(), out.port.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Waits until fd is ready for events or the deadline passes; false on the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const int left = millisecondsLeft(deadline);
        if (left == 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, left);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // the next call on fd tells what failed
    }
}

NodeReply failed(NodeReply::Outcome outcome, std::string why) {
    NodeReply r;
    r.outcome = outcome;
    r.error = std::move(why);
    return r;
}

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

// Connects to one of host's addresses before the deadline; fd < 0 and why set when none answers.
NodeReply connectTo(const HostPort& hp, Clock::time_point deadline, Socket& s) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(hp.host.c_str(), hp.port.c_str(), &hints, &found); rc != 0)
        return failed(NodeReply::Outcome::Unreachable, "cannot resolve " + hp.host + ": " + gai_strerror(rc));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        Socket attempt;
        attempt.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (attempt.fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        if (::connect(attempt.fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            why = std::strerror(errno);
            continue;
        }
        if (!waitFor(attempt.fd, POLLOUT, deadline))
            return failed(NodeReply::Outcome::TimedOut, "no connection before the deadline");
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(attempt.fd, SOL_SOCKET, SO_ERROR, &error, &len);
        if (error != 0) {
            why = std::strerror(error);
            continue;
        }
        std::swap(s.fd, attempt.fd);
        return {NodeReply::Outcome::Answered, 0, {}, {}};
    }
    return failed(NodeReply::Outcome::Unreachable, why);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Removes the chunked transfer coding; false when body is not validly chunked.
bool dechunk(const std::string& body, std::size_t maxBody, std::string& out) {
    std::size_t at = 0;
    for (;;) {
        auto lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string::npos) return false;
        std::string sizeText = body.substr(at, lineEnd - at);
        sizeText = sizeText.substr(0, sizeText.find(';'));  // chunk extensions
        if (sizeText.empty() || sizeText.size() > 8) return false;
        std::size_t size = 0;
        for (char c : sizeText) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
            size = size * 16 + static_cast<std::size_t>(std::isdigit(static_cast<unsigned char>(c))
                                                            ? c - '0'
                                                            : std::tolower(c) - 'a' + 10);
        }
        at = lineEnd + 2;
        if (size == 0) return true;  // trailers, if any, are of no interest
        if (body.size() - at < size + 2 || body.compare(at + size, 2, "\r\n") != 0) return false;
        if (out.size() + size > maxBody) return false;
        out.append(body, at, size);
        at += size + 2;
    }
}

}  // namespace

// True once wire holds a whole answer that says how long it is.
static bool answerComplete(const std::string& wire, std::size_t maxBody) {
    const auto headEnd = wire.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    const std::string head = lower(wire.substr(0, headEnd));
    if (head.find("\r\ntransfer-encoding: chunked") != std::string::npos)
        return wire.size() >= 5 && wire.compare(wire.size() - 5, 5, "0\r\n\r\n") == 0 &&
               parseNodeAnswer(wire, maxBody).outcome == NodeReply::Outcome::Answered;
    const auto at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return false;
    const auto value = head.find_first_not_of(" \t", at + 17);
    if (value == std::string::npos || !std::isdigit(static_cast<unsigned char>(head[value]))) return false;
    std::size_t length = 0;
    for (std::size_t i = value; i < head.size() && std::isdigit(static_cast<unsigned char>(head[i])); ++i) {
        if (length > maxBody) return false;
        length = length * 10 + static_cast<std::size_t>(head[i] - '0');
    }
    return wire.size() - headEnd - 4 >= length;
}

bool isNodeApiUrl(const std::string& url) {
    HostPort hp;
    return splitUrl(url, hp);
}

NodeReply parseNodeAnswer(const std::string& wire, std::size_t maxBody) {
    const auto headEnd = wire.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return failed(NodeReply::Outcome::Malformed, "the answer ends inside its head");
    const std::string head = wire.substr(0, headEnd);
    if (head.compare(0, 9, "HTTP/1.1 ") != 0 && head.compare(0, 9, "HTTP/1.0 ") != 0)
        return failed(NodeReply::Outcome::Malformed, "not an HTTP answer");
    NodeReply r;
    r.outcome = NodeReply::Outcome::Answered;
    if (head.size() < 12 || !std::isdigit(static_cast<unsigned char>(head[9])) ||
        !std::isdigit(static_cast<unsigned char>(head[10])) ||
        !std::isdigit(static_cast<unsigned char>(head[11])))
        return failed(NodeReply::Outcome::Malformed, "the answer has no status");
    r.status = std::stoi(head.substr(9, 3));
    bool chunked = false;
    long long length = -1;
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos && at < head.size()) {
        at += 2;
        auto end = head.find("\r\n", at);
        const std::string line = head.substr(at, end == std::string::npos ? end : end - at);
        at = end;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = lower(line.substr(0, colon));
        std::string value = lower(line.substr(colon + 1));
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t") + 1);
        if (name == "transfer-encoding") chunked = value == "chunked";
        if (name == "content-length") {
            if (value.empty() || value.size() > 12 ||
                !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
                return failed(NodeReply::Outcome::Malformed, "a bad Content-Length");
            length = std::stoll(value);
        }
    }
    const std::string body = wire.substr(headEnd + 4);
    if (chunked) {
        if (!dechunk(body, maxBody, r.body))
            return failed(NodeReply::Outcome::Malformed, "a cut or oversized chunked answer");
    } else if (length >= 0) {
        if (body.size() < static_cast<std::size_t>(length))
            return failed(NodeReply::Outcome::Malformed, "the answer is cut short");
        r.body = body.substr(0, static_cast<std::size_t>(length));
    } else {
        r.body = body;
    }
    if (r.body.size() > maxBody) return failed(NodeReply::Outcome::Malformed, "the answer is too large");
    return r;
}

NodeReply postToNode(const std::string& apiUrl, const std::string& target,
                     Clock::time_point deadline, std::size_t maxBody) {
    HostPort hp;
    if (!splitUrl(apiUrl, hp)) return failed(NodeReply::Outcome::Unreachable, "not an http:// address");
    Socket s;
    if (NodeReply connected = connectTo(hp, deadline, s); s.fd < 0) return connected;
    const std::string hostField = hp.host.find(':') != std::string::npos ? "[" + hp.host + "]" : hp.host;
    const std::string request = "POST " + target + " HTTP/1.1\r\nHost: " + hostField + ":" + hp.port +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    for (std::size_t sent = 0; sent < request.size();) {
        if (!waitFor(s.fd, POLLOUT, deadline))
            return failed(NodeReply::Outcome::TimedOut, "the request was not taken before the deadline");
        const ssize_t n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return failed(NodeReply::Outcome::Unreachable, std::strerror(errno));
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    std::string wire;
    char buffer[16 * 1024];
    // Room for the chunk lines of a chunked answer as well as the head.
    const std::size_t maxWire = kMaxHeadBytes + maxBody + maxBody / 16 + 1024;
    for (;;) {
        if (!waitFor(s.fd, POLLIN, deadline))
            return failed(NodeReply::Outcome::TimedOut, "no whole answer before the deadline");
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            if (wire.empty()) return failed(NodeReply::Outcome::Unreachable, std::strerror(errno));
            break;
        }
        wire.append(buffer, static_cast<std::size_t>(n));
        if (wire.size() > maxWire) return failed(NodeReply::Outcome::Malformed, "the answer is too large");
        if (answerComplete(wire, maxBody)) break;  // a node may keep the connection open
    }
    if (wire.empty()) return failed(NodeReply::Outcome::Unreachable, "the node closed without answering");
    return parseNodeAnswer(wire, maxBody);
}

}  // namespace corvada::service
