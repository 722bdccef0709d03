#pragma once
// Recently stored or fetched IPFS content, by CID, up to a byte budget; the oldest entry goes
// first. Content never changes under its CID, so an entry never goes stale, and the gateway
// answers without a store round trip. Each entry is an in-memory file, so answers are sent by
// the kernel from it (sendfile) instead of being copied through the service. Lookups share
// the lock.
#include <atomic>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "service/reply.h"

namespace corvada::service {

class BlobCache {
public:
    explicit BlobCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

    std::shared_ptr<const FileBody> find(const std::string& cid);
    void put(const std::string& cid, const std::string& content);  // a no-op when it cannot

    struct Stats {
        std::size_t entries = 0, bytes = 0;
        unsigned long long hits = 0, misses = 0;  // of find(), since the start
    };
    Stats stats() const;

private:
    std::size_t budget_, used_ = 0;
    mutable std::shared_mutex mutex_;
    std::atomic<unsigned long long> hits_{0}, misses_{0};
    std::deque<std::string> order_;  // oldest first
    std::unordered_map<std::string, std::shared_ptr<const FileBody>> items_;
};

}  // namespace corvada::service
