#include "service/blobcache.h"

namespace corvada::service {

std::shared_ptr<const std::string> BlobCache::find(const std::string& cid) {
    std::lock_guard lock(mutex_);
    auto it = items_.find(cid);
    if (it == items_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.place);
    return it->second.content;
}

void BlobCache::put(const std::string& cid, std::shared_ptr<const std::string> content) {
    if (!content || content->size() > budget_ / 4) return;  // one item never crowds out the rest
    std::lock_guard lock(mutex_);
    if (items_.count(cid)) return;
    order_.push_front(cid);
    used_ += content->size();
    items_.emplace(cid, Item{std::move(content), order_.begin()});
    while (used_ > budget_) {
        auto last = items_.find(order_.back());
        used_ -= last->second.content->size();
        items_.erase(last);
        order_.pop_back();
    }
}

}  // namespace corvada::service
