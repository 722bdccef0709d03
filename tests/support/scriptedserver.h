#pragma once
#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/loopbackserver.h"

namespace corvada::test {

// A loopback HTTP server whose answers the test scripts path by path, recording every request
// before answering it. Unscripted paths answer 404 with an empty body.
class ScriptedServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    struct Request {
        std::string method, path, body;
        std::multimap<std::string, std::string> params;  // query or form fields
        std::string authorization;
        std::string accept;
        std::string param(const std::string& name) const;  // "" when absent
    };
    using Script = std::function<Answer(const Request&)>;
    using Responder = std::function<void(const httplib::Request&, httplib::Response&)>;

    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // path is matched exactly, without the query string.
    void on(const std::string& path, Responder responder);
    void on(const std::string& path, Script script);
    void on(const std::string& path, Answer answer);

    std::string url() const;  // "http://127.0.0.1:port"
    std::vector<Request> requests() const;
    std::vector<Request> requests(const std::string& path) const;
    std::vector<std::string> paths() const;

private:
    void serve(const httplib::Request& req, httplib::Response& res);
    mutable std::mutex mutex_;
    std::map<std::string, Responder> responders_;
    std::vector<Request> requests_;
    LoopbackServer server_;  // last: stops before the members its handler uses go
};

}  // namespace corvada::test
