#pragma once
// Recently stored or fetched IPFS content, by CID, up to a byte budget and a number of entries;
// the oldest entry goes first. Content never changes under its CID, so an entry never goes
// stale, and the gateway answers without a store round trip. Small content is held as bytes;
// larger content as an in-memory file, so answers are sent by the kernel from it (sendfile)
// instead of being copied through the service. Each such file is a descriptor, so their number
// has a bound of its own, counted in the service's descriptor budget. Lookups share the lock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "service/reply.h"

namespace corvada::service {

// Content below this size is held as bytes, not as a file.
inline constexpr std::size_t kBlobFileThreshold = 64 * 1024;
inline constexpr std::size_t kMaxBlobCacheEntries = 65536;

struct CachedBlob {
    std::shared_ptr<const FileBody> file;     // or
    std::shared_ptr<const std::string> bytes;
    explicit operator bool() const { return file || bytes; }
    Reply reply(std::string contentType) const;
};

class BlobCache {
public:
    BlobCache(std::size_t budgetBytes, std::size_t maxFiles,
              std::size_t maxEntries = kMaxBlobCacheEntries)
        : budget_(budgetBytes), maxFiles_(maxFiles), maxEntries_(maxEntries) {}

    CachedBlob find(const std::string& cid);
    void put(const std::string& cid, const std::string& content);  // a no-op when it cannot

    std::size_t entries() const;
    std::size_t files() const;  // descriptors held

    struct Stats {
        std::size_t entries = 0, bytes = 0;
        unsigned long long hits = 0, misses = 0;  // of find(), since the start
    };
    Stats stats() const;

private:
    struct Item {
        CachedBlob blob;
        std::size_t size = 0;
        std::uint64_t sequence = 0;
    };
    using Order = std::deque<std::pair<std::uint64_t, std::string>>;  // oldest first
    void evict(Order& order);  // the oldest entry of order

    std::size_t budget_, maxFiles_, maxEntries_, used_ = 0;
    std::uint64_t sequence_ = 0;
    mutable std::shared_mutex mutex_;
    std::atomic<unsigned long long> hits_{0}, misses_{0};
    Order inMemory_, inFiles_;
    std::unordered_map<std::string, Item> items_;
};

}  // namespace corvada::service
