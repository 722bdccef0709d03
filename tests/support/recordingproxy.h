#pragma once
// A proxy on loopback that records what passes through it, for the transport's proxy tests:
// an HTTP proxy (CONNECT tunnels and absolute-form requests) or a SOCKS5 proxy (no
// authentication, CONNECT only). Host names are resolved only through its own table, so a test
// can use names such as "service.test" that nothing else on the machine knows.
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvada::test {

class RecordingProxy {
public:
    enum class Kind { Http, Socks5 };
    struct Passage {
        std::string how;     // "CONNECT", "GET", "POST" (HTTP) or "name", "ipv4", "ipv6" (SOCKS5)
        std::string target;  // "host:port" as the client asked for it
    };

    // names maps host names to the IPv4 addresses they stand for here.
    RecordingProxy(Kind kind, std::map<std::string, std::string> names = {});
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    std::string url() const;  // "http://127.0.0.1:port" or "socks5h://127.0.0.1:port"
    std::vector<Passage> passages() const;

private:
    void acceptLoop();
    void serve(int client);
    int openTarget(const std::string& host, int port) const;
    void relay(int client, int target, const std::string& alreadyRead);
    bool serveHttp(int client);
    bool serveSocks(int client);
    void record(const std::string& how, const std::string& target);

    Kind kind_;
    std::map<std::string, std::string> names_;
    int listenFd_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::vector<Passage> passages_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace corvada::test
