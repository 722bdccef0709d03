#pragma once
// Bytes held in a file of their own for answers the kernel sends straight from it (sendfile)
// instead of their being copied through the service: an unnamed temporary file in the system's
// temporary folder (TMPDIR, else /tmp), whose page cache the kernel sends from in large pieces,
// or, where that folder cannot hold one, an in-memory file (memfd). The file is written once and
// never changed, which is what lets the kernel keep sending from its pages after the holder is
// gone, and it disappears with its last descriptor. It is also mapped for as long as it lives
// (FileBody::mapped), so a TLS answer encrypts straight from its pages.
#include <memory>
#include <string_view>
#include <vector>

#include "service/reply.h"

namespace corvada::service {

// The pieces are written one after the other; nullptr when no file could be made or written.
std::shared_ptr<const FileBody> memoryFile(const std::vector<std::string_view>& pieces);

}  // namespace corvada::service
