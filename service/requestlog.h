#pragma once
// One line per served request: method, path and status. Query strings and bodies are never
// written, since they carry password hashes, signatures and tokens.
#include <deque>
#include <mutex>
#include <string>

namespace corvada::service {

class RequestLog {
public:
    explicit RequestLog(bool toStderr) : toStderr_(toStderr) {}
    void record(const std::string& method, const std::string& path, int status);
    std::string text() const;  // the lines kept so far, each ending in "\n"

private:
    static constexpr std::size_t kKeptLines = 10000;
    bool toStderr_;
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
};

}  // namespace corvada::service
