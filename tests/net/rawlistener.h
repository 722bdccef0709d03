#pragma once
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvada::test {

// A loopback TCP listener that records each request's bytes exactly as they arrived and
// answers connection after connection with scripted replies. A reply of std::nullopt reads the
// request and then never answers until the listener is destroyed.
class RawListener {
public:
    explicit RawListener(std::vector<std::optional<std::string>> replies);
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    std::vector<std::string> requests() const;

private:
    void serve();
    void handle(int connection, const std::optional<std::string>& reply);

    int listenFd_ = -1;
    int port_ = 0;
    std::vector<std::optional<std::string>> replies_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on.
int refusedPort();

// A loopback listener whose accept queue is full and which never accepts, so further
// connection attempts get no answer at all.
class UnansweredListener {
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;
    int port() const { return port_; }

private:
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace corvada::test
