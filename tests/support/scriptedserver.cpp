/*
 * Sets up the LoopbackServer so that every GET and POST, whatever its path, goes to serve. serve
 * records the request, then looks up a responder by exact path. The three on overloads all end up
 * as a Responder: an Answer becomes a Script that always returns it, and a Script becomes a
 * Responder that rebuilds a Request and writes status and a text/plain body. The accessors copy
 * the recorded list under the mutex, so tests can read it while requests are still being served.
 */
#include "support/scriptedserver.h"

namespace corvada::test {

// When the name repeats, find yields one of its values.
std::string ScriptedServer::Request::param(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

ScriptedServer::ScriptedServer()
    : server_([this](httplib::Server& server) {
          // The ".*" pattern matches any path, so unscripted paths still reach serve and are
          // recorded before their 404.
          auto handle = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
          server.Get(".*", handle);
          server.Post(".*", handle);
      }) {}

ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::serve(const httplib::Request& req, httplib::Response& res) {
    Responder responder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recording and lookup share one hold of the lock; the responder is copied out and runs
        // after the lock is released, so it may call on or requests itself.
        requests_.push_back({req.method, req.path, req.body, {req.params.begin(), req.params.end()},
                             req.get_header_value("Authorization"), req.get_header_value("Accept")});
        auto it = responders_.find(req.path);
        if (it != responders_.end()) responder = it->second;
    }
    // An empty responder, or none for this path, answers 404 with an empty body.
    if (responder)
        responder(req, res);
    else
        res.status = 404;
}

void ScriptedServer::on(const std::string& path, Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Scripting a path again replaces its responder for later requests.
    responders_[path] = std::move(responder);
}

void ScriptedServer::on(const std::string& path, Script script) {
    on(path, Responder([script = std::move(script)](const httplib::Request& req,
                                                    httplib::Response& res) {
        // Built from the same fields serve records.
        const Request r{req.method, req.path, req.body, {req.params.begin(), req.params.end()},
                        req.get_header_value("Authorization"), req.get_header_value("Accept")};
        const Answer answer = script(r);
        res.status = answer.status;
        res.set_content(answer.body, "text/plain");
    }));
}

void ScriptedServer::on(const std::string& path, Answer answer) {
    on(path, Script([answer](const Request&) { return answer; }));
}

std::string ScriptedServer::url() const { return server_.url(); }

std::vector<ScriptedServer::Request> ScriptedServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Exact path match, in order of arrival, over a copy taken under the lock.
std::vector<ScriptedServer::Request> ScriptedServer::requests(const std::string& path) const {
    std::vector<Request> out;
    for (const Request& r : requests())
        if (r.path == path) out.push_back(r);
    return out;
}

std::vector<std::string> ScriptedServer::paths() const {
    std::vector<std::string> out;
    for (const auto& r : requests()) out.push_back(r.path);
    return out;
}

}  // namespace corvada::test
