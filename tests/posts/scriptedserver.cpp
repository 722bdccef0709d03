#include "scriptedserver.h"

#include <stdexcept>

namespace corvada::test {

ScriptedServer::ScriptedServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Request r{req.method, req.path, req.body, {}, req.get_header_value("Authorization")};
        for (const auto& [name, value] : req.params) r.fields[name] = value;
        Script script;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(r);
            auto it = scripts_.find(req.path);
            if (it != scripts_.end()) script = it->second;
        }
        Answer answer = script ? script(r) : Answer{404, ""};
        res.status = answer.status;
        res.set_content(answer.body, "text/plain");
    };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no loopback port");
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        finished_ = true;
    });
    // The socket listens already; waiting for the accept loop keeps stop() from coming first.
    while (!server_.is_running() && !finished_) std::this_thread::yield();
}

ScriptedServer::~ScriptedServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void ScriptedServer::on(const std::string& path, Script script) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[path] = std::move(script);
}

void ScriptedServer::on(const std::string& path, Answer answer) {
    on(path, [answer](const Request&) { return answer; });
}

std::string ScriptedServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<ScriptedServer::Request> ScriptedServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<std::string> ScriptedServer::paths() const {
    std::vector<std::string> out;
    for (const auto& r : requests()) out.push_back(r.path);
    return out;
}

}  // namespace corvada::test
