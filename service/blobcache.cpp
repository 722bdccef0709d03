#include "service/blobcache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

namespace corvada::service {
namespace {

struct MemoryFile : FileBody {
    MemoryFile() = default;
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() {
        if (fd >= 0) close(fd);
    }
};

std::shared_ptr<const FileBody> memoryFile(const std::string& content) {
    auto file = std::make_shared<MemoryFile>();
    file->fd = memfd_create("corvada-blob", MFD_CLOEXEC);
    if (file->fd < 0) return nullptr;
    for (std::size_t written = 0; written < content.size();) {
        ssize_t n = write(file->fd, content.data() + written, content.size() - written);
        if (n <= 0) return nullptr;
        written += static_cast<std::size_t>(n);
    }
    file->size = content.size();
    return file;
}

}  // namespace

std::shared_ptr<const FileBody> BlobCache::find(const std::string& cid) {
    std::shared_lock lock(mutex_);
    auto it = items_.find(cid);
    ++(it == items_.end() ? misses_ : hits_);
    return it == items_.end() ? nullptr : it->second;
}

BlobCache::Stats BlobCache::stats() const {
    std::shared_lock lock(mutex_);
    return {items_.size(), used_, hits_.load(), misses_.load()};
}

void BlobCache::put(const std::string& cid, const std::string& content) {
    if (content.size() > budget_ / 4) return;  // one item never crowds out the rest
    {
        std::shared_lock lock(mutex_);
        if (items_.count(cid)) return;
    }
    auto file = memoryFile(content);
    if (!file) return;
    std::unique_lock lock(mutex_);
    if (items_.count(cid)) return;
    order_.push_back(cid);
    used_ += content.size();
    items_.emplace(cid, std::move(file));
    while (used_ > budget_) {
        auto oldest = items_.find(order_.front());
        used_ -= oldest->second->size;
        items_.erase(oldest);
        order_.pop_front();
    }
}

}  // namespace corvada::service
