/*
 * Builds an answer body as an anonymous in-memory file: each piece is written in turn and the
 * total is counted in size. The returned FileBody keeps the descriptor open until the last shared
 * owner is gone.
 */
#include "service/memoryfile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace corvada::service {
namespace {

// Closes the descriptor on destruction, so a failed write that returns nullptr still releases the
// file.
struct MemoryFile : FileBody {
    MemoryFile() = default;
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::shared_ptr<const FileBody> memoryFile(const std::vector<std::string_view>& pieces) {
    auto file = std::make_shared<MemoryFile>();
    file->fd = memfd_create("corvada-answer", MFD_CLOEXEC);
    if (file->fd < 0) return nullptr;
    for (const auto& piece : pieces) {
        // write may take only part of a piece; the loop continues from the first unwritten byte. A
        // zero or negative return gives up on the whole file.
        for (std::size_t written = 0; written < piece.size();) {
            ssize_t n = write(file->fd, piece.data() + written, piece.size() - written);
            if (n <= 0) return nullptr;
            written += static_cast<std::size_t>(n);
        }
        file->size += piece.size();
    }
    return file;
}

}  // namespace corvada::service
