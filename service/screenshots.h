#pragma once
// The product's screenshots, served by the site pages under /screenshots/ where its AppStream
// metainfo names them. The pictures are the ones in docs/, built into the program.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "service/reply.h"

namespace corvada::service {

inline constexpr const char* kScreenshotsPath = "/screenshots/";

struct EmbeddedFile {
    const char* name;
    std::string_view bytes;
};

extern const EmbeddedFile kScreenshots[];
extern const std::size_t kScreenshotsCount;

// GET /screenshots/<name>: the PNG, or nothing when there is none of that name.
std::optional<Reply> screenshot(const std::string& name);

}  // namespace corvada::service
