#include "loopbackserver.h"

#include <stdexcept>

namespace corvada::test {

LoopbackServer::LoopbackServer(const Routes& routes, std::unique_ptr<httplib::Server> server,
                               std::string scheme)
    : server_(std::move(server)), scheme_(std::move(scheme)) {
    if (!server_->is_valid()) throw std::runtime_error("loopback server could not be set up");
    routes(*server_);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server could not bind");
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        finished_ = true;
    });
    // The socket already listens, so clients queue up; waiting for the accept loop only makes
    // sure stop() in the destructor cannot come before it.
    while (!server_->is_running() && !finished_) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
    server_->stop();
    thread_.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace corvada::test
