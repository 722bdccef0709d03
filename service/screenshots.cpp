/*
 * Finds a screenshot in the built-in table by name, searching it in order, and returns its bytes
 * as a PNG reply that clients may cache for a day.
 */
#include "service/screenshots.h"

namespace corvada::service {

std::optional<Reply> screenshot(const std::string& name) {
    for (std::size_t i = 0; i < kScreenshotsCount; ++i)
        if (name == kScreenshots[i].name) {
            Reply r = Reply::text(std::string(kScreenshots[i].bytes));
            r.contentType = "image/png";
            r.headers.emplace_back("Cache-Control", "max-age=86400");
            return r;
        }
    // An unknown name gives no reply, and the caller decides what to answer.
    return std::nullopt;
}

}  // namespace corvada::service
