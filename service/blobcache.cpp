#include "service/blobcache.h"

#include <mutex>

namespace corvada::service {

std::shared_ptr<const std::string> BlobCache::find(const std::string& cid) {
    std::shared_lock lock(mutex_);
    auto it = items_.find(cid);
    return it == items_.end() ? nullptr : it->second;
}

void BlobCache::put(const std::string& cid, std::shared_ptr<const std::string> content) {
    if (!content || content->size() > budget_ / 4) return;  // one item never crowds out the rest
    std::unique_lock lock(mutex_);
    if (items_.count(cid)) return;
    order_.push_back(cid);
    used_ += content->size();
    items_.emplace(cid, std::move(content));
    while (used_ > budget_) {
        auto oldest = items_.find(order_.front());
        used_ -= oldest->second->size();
        items_.erase(oldest);
        order_.pop_front();
    }
}

}  // namespace corvada::service
