#include "service/requestlog.h"

#include <unistd.h>

#include <algorithm>

namespace corvada::service {
namespace {

// A decoded path may hold any byte; keep the log one line per request and bounded.
void appendPrintable(std::string& line, const std::string& text, std::size_t limit) {
    const std::size_t shown = std::min(text.size(), limit);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        line += c < 32 || c == 127 ? '?' : static_cast<char>(c);
    }
    if (text.size() > limit) line += "...";
}

}  // namespace

void RequestLog::record(const std::string& method, const std::string& path, int status) {
    std::string line;
    line.reserve(std::min<std::size_t>(path.size(), 200) + 32);
    appendPrintable(line, method, 16);
    line += ' ';
    appendPrintable(line, path, 200);
    line += ' ';
    line += std::to_string(status);
    if (toStderr_) {
        // One write per line keeps lines whole without holding the lock during the write.
        line += '\n';
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        line.pop_back();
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
