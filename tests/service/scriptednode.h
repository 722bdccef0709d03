#pragma once
// A stand-in IPFS node on loopback whose answers a test scripts: slow, trickling, lying. Each
// connection is served on its own thread; the script writes the whole answer to the socket.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvada::service::test {

class ScriptedNode {
public:
    // path is the request target (path and query); fd the connection to answer on.
    using Script = std::function<void(ScriptedNode& node, int fd, const std::string& path)>;

    explicit ScriptedNode(Script script);
    ~ScriptedNode();  // stops waiting scripts, closes the listener and joins every thread
    ScriptedNode(const ScriptedNode&) = delete;
    ScriptedNode& operator=(const ScriptedNode&) = delete;

    std::string url() const;  // "http://127.0.0.1:PORT"
    int requests() const { return requests_; }

    // For scripts: waits for `time`, or less when the node stops; false when it stopped.
    bool pause(std::chrono::milliseconds time);
    static void answer(int fd, int status, const std::string& body);
    static void sendBytes(int fd, const std::string& bytes);

    // A loopback address where nothing listens.
    static std::string unreachableUrl();

private:
    void acceptLoop();

    Script script_;
    int listener_ = -1, port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

}  // namespace corvada::service::test
