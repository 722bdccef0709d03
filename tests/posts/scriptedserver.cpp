/*
 * Runs a local HTTP server that answers every GET and POST through a script chosen by the exact
 * request path. Each request is recorded before it is answered, and paths without a script get 404
 * with an empty body. Scripts can be registered at any time, since the script table and the log
 * share one mutex.
 */
#include "scriptedserver.h"

namespace corvada::test {

ScriptedServer::ScriptedServer()
    : server_([this](httplib::Server& server) {
          auto handle = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
          server.Get(".*", handle);
          server.Post(".*", handle);
      }) {}

ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::serve(const httplib::Request& req, httplib::Response& res) {
    // Query and form parameters become fields; a duplicated name keeps the last value.
    Request r{req.method, req.path, req.body, {}, req.get_header_value("Authorization")};
    for (const auto& [name, value] : req.params) r.fields[name] = value;
    // The script is copied out under the lock and run after it is released, so a script may call
    // on() or requests() without locking the non-recursive mutex twice.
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
}

void ScriptedServer::on(const std::string& path, Script script) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Registering a path again replaces its script.
    scripts_[path] = std::move(script);
}

void ScriptedServer::on(const std::string& path, Answer answer) {
    on(path, [answer](const Request&) { return answer; });
}

std::string ScriptedServer::url() const { return server_.url(); }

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
