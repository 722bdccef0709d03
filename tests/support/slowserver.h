#pragma once
// A loopback HTTP server that is slow on purpose, for progress and cancel. Each connection's
// request body is read up to a limit, after which the server stops reading; otherwise the
// answer's head and the first bytes of its body are sent and then nothing more. Stalled
// connections are held until the server is destroyed. (httplib reads a body whole before its
// handlers run, so it cannot stop reading part-way.)
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvada::test {

class SlowServer {
public:
    struct Plan {
        std::string body;                 // the answer's body (status 200)
        bool announceLength = true;       // Content-Length sent, so the client knows the total
        std::size_t sendBeforeStall = 0;  // body bytes sent before the answer stalls; the whole
                                          // body (or more) answers in full and closes
        std::size_t readBeforeStall = std::numeric_limits<std::size_t>::max();  // request body
        // A slow reader: at most readChunk bytes per read with readPause after each, and a
        // receive buffer of that size (0: the system's) so the kernel cannot take much ahead.
        std::size_t readChunk = 16384;
        std::chrono::milliseconds readPause{0};
        int receiveBuffer = 0;
        std::chrono::milliseconds trickleEvery{0};  // instead of stalling, one more body byte
                                                    // this often (0: stall)
    };

    explicit SlowServer(Plan plan);
    ~SlowServer();
    SlowServer(const SlowServer&) = delete;
    SlowServer& operator=(const SlowServer&) = delete;

    std::string url(const std::string& path = "") const;
    long long received() const;  // request body bytes read, over all connections
    int connections() const;
    int ended() const;  // connections the server is done with (answered, closed or reset)

private:
    void acceptLoop();
    void serve(int connection);
    bool waitReadable(int fd);  // false once the server stops
    void stall();
    void trickle(int connection, std::size_t from);

    Plan plan_;
    int listenFd_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    long long received_ = 0;
    int connections_ = 0;
    int ended_ = 0;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace corvada::test
