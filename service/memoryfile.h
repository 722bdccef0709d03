#pragma once
// Bytes held in an in-memory file (memfd), so answers are sent by the kernel straight from it
// (sendfile) instead of being copied through the service. The file is written once and never
// changed, which is what lets the kernel keep sending from its pages after the holder is gone.
#include <memory>
#include <string_view>
#include <vector>

#include "service/reply.h"

namespace corvada::service {

// nullptr when no file could be made or written.
// The pieces are written one after the other.
std::shared_ptr<const FileBody> memoryFile(const std::vector<std::string_view>& pieces);

}  // namespace corvada::service
