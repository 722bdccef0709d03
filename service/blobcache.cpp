/*
 * Keeps cached blobs in one map keyed by CID and in two oldest-first queues, one for byte entries
 * and one for file entries, whose sequence numbers interleave. find reads under a shared lock. put
 * builds the blob with no lock held, inserts it under an exclusive lock, then evicts the older
 * queue front until the byte and entry bounds hold.
 */
#include "service/blobcache.h"

#include <mutex>

#include "service/http/memoryfile.h"

namespace corvada::service {

Reply CachedBlob::reply(std::string contentType) const {
    if (file) return Reply::fromFile(file, std::move(contentType));
    return Reply::shared({bytes}, std::move(contentType));
}

CachedBlob BlobCache::find(const std::string& cid) {
    std::shared_lock lock(mutex_);
    auto it = items_.find(cid);
    // The counters are atomic because several readers hold the shared lock at once.
    ++(it == items_.end() ? misses_ : hits_);
    return it == items_.end() ? CachedBlob{} : it->second.blob;
}

std::size_t BlobCache::entries() const {
    std::shared_lock lock(mutex_);
    return items_.size();
}

std::size_t BlobCache::files() const {
    std::shared_lock lock(mutex_);
    return inFiles_.size();
}

void BlobCache::evict(Order& order) {
    // put and evict add and remove each cid in items_ and in exactly one queue together, so the
    // front always names a present entry.
    auto oldest = items_.find(order.front().second);
    used_ -= oldest->second.size;
    items_.erase(oldest);
    order.pop_front();
}

BlobCache::Stats BlobCache::stats() const {
    std::shared_lock lock(mutex_);
    return {items_.size(), used_, hits_.load(), misses_.load()};
}

void BlobCache::put(const std::string& cid, const std::string& content) {
    if (content.size() > budget_ / 4) return;  // one item never crowds out the rest
    const bool asFile = content.size() >= kBlobFileThreshold;
    if (asFile && maxFiles_ == 0) return;
    {
        std::shared_lock lock(mutex_);
        if (items_.count(cid)) return;
    }
    // Building the copy or file with no lock held keeps lookups unblocked; if memoryFile gives
    // nothing, the blob stays empty and nothing is stored.
    CachedBlob blob;
    if (asFile) blob.file = memoryFile({content});
    else blob.bytes = std::make_shared<const std::string>(content);
    if (!blob) return;
    std::unique_lock lock(mutex_);
    // Another thread may have stored the same cid while no lock was held.
    if (items_.count(cid)) return;
    if (asFile && inFiles_.size() == maxFiles_) evict(inFiles_);
    const std::uint64_t sequence = ++sequence_;
    (asFile ? inFiles_ : inMemory_).emplace_back(sequence, cid);
    used_ += content.size();
    items_.emplace(cid, Item{std::move(blob), content.size(), sequence});
    while (used_ > budget_ || items_.size() > maxEntries_) {
        // The smaller sequence is the older entry, so evictions follow one overall insertion order
        // across both queues.
        const bool fileIsOlder = !inFiles_.empty() &&
                                 (inMemory_.empty() || inFiles_.front().first < inMemory_.front().first);
        evict(fileIsOlder ? inFiles_ : inMemory_);
    }
}

}  // namespace corvada::service
