#include "service/requestlog.h"

#include <unistd.h>

namespace corvada::service {
namespace {

// A decoded path may hold any byte; keep the log one line per request and bounded.
std::string printable(const std::string& text, std::size_t limit) {
    std::string out;
    for (unsigned char c : text.substr(0, limit)) out += (c < 32 || c == 127) ? '?' : char(c);
    if (text.size() > limit) out += "...";
    return out;
}

}  // namespace

void RequestLog::record(const std::string& method, const std::string& path, int status) {
    std::string line = printable(method, 16) + " " + printable(path, 200) + " " +
                       std::to_string(status);
    if (toStderr_) {
        // One write per line keeps lines whole without holding the lock during the write.
        std::string out = line + "\n";
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, out.data(), out.size());
    }
    std::lock_guard lock(mutex_);
    if (lines_.size() == kKeptLines) lines_.pop_front();
    lines_.push_back(std::move(line));
}

std::string RequestLog::text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& line : lines_) out += line + "\n";
    return out;
}

}  // namespace corvada::service
