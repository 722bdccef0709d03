/*
 * Runs the service binary's ipfs-node subcommand as a child process on two loopback ports picked
 * by freePort. Its output goes to node.log in a temporary folder, and requestLog reads that file.
 * The constructor polls until both ports accept connections, and throws if the child exits or 200
 * polls pass. The destructor sends SIGTERM and reaps the child whenever pid_ still names a running
 * process.
 */
#include "ipfsnodeprocess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/childprocess.h"

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port the kernel just called free; the node binds it a moment later.
int freePort() {
    // Binding port 0 lets the kernel choose, and getsockname reads back the chosen number. The
    // socket is closed so the node can bind that port itself.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t length = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        close(s);
        throw std::runtime_error("no free loopback port");
    }
    close(s);
    return ntohs(a.sin_port);
}

// A connect that succeeds means something is already listening on that port.
bool accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(port);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

}  // namespace

IpfsNodeProcess::IpfsNodeProcess(const std::string& program, const std::string& store)
    : gatewayPort_(freePort()), apiPort_(freePort()) {
    const std::string log = dir_.file("node.log");
    std::vector<std::string> args = {program, "ipfs-node", "--host", "127.0.0.1",
                                     "--api-port", std::to_string(apiPort_),
                                     "--gateway-port", std::to_string(gatewayPort_),
                                     "--db", store};
    pid_ = corvada::test::startLogged(args, log, SIGTERM);
    // 200 polls 50 ms apart, about ten seconds.
    for (int i = 0; i < 200; ++i) {
        if (accepts(gatewayPort_) && accepts(apiPort_)) return;
        // A child that already exited is reaped here. pid_ is set to -1 so nothing later signals
        // or waits on a reaped pid.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the IPFS node stopped: " + requestLog());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A throwing constructor runs no destructor, so the child is killed and reaped here before
    // throwing.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("the IPFS node did not come up: " + requestLog());
}

IpfsNodeProcess::~IpfsNodeProcess() {
    // pid_ is positive only while the child was started and not yet reaped.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string IpfsNodeProcess::gatewayUrl() const {
    return "http://127.0.0.1:" + std::to_string(gatewayPort_);
}

std::string IpfsNodeProcess::apiUrl() const { return "http://127.0.0.1:" + std::to_string(apiPort_); }

// Rereads the whole log on each call, so counts taken from it always reflect everything logged so
// far.
std::string IpfsNodeProcess::requestLog() const {
    std::ifstream in(dir_.file("node.log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
