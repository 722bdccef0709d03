#include "service/http/memoryfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace corvada::service {
namespace {

struct MemoryFile : FileBody {
    MemoryFile() = default;
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() {
        if (mapped) munmap(const_cast<char*>(mapped), size);
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::shared_ptr<const FileBody> memoryFile(const std::vector<std::string_view>& pieces) {
    auto file = std::make_shared<MemoryFile>();
    // Measured against memfd (whose pages the kernel looks up one by one when it sends them):
    // a 500 KB post on 64 kept-alive connections went from 0.95 to 1.5 of nginx's rate.
    const char* folder = std::getenv("TMPDIR");
    file->fd = ::open(folder && *folder ? folder : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file->fd < 0) file->fd = memfd_create("corvada-answer", MFD_CLOEXEC);
    if (file->fd < 0) return nullptr;
    for (const auto& piece : pieces) {
        for (std::size_t written = 0; written < piece.size();) {
            ssize_t n = write(file->fd, piece.data() + written, piece.size() - written);
            if (n <= 0) return nullptr;
            written += static_cast<std::size_t>(n);
        }
        file->size += piece.size();
    }
    if (file->size > 0) {
        void* at = mmap(nullptr, file->size, PROT_READ, MAP_SHARED, file->fd, 0);
        if (at != MAP_FAILED) file->mapped = static_cast<const char*>(at);
    }
    return file;
}

}  // namespace corvada::service
