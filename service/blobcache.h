#pragma once
// Recently stored or fetched IPFS content, by CID, up to a byte budget; the least recently used
// goes first. Content never changes under its CID, so an entry never goes stale, and the
// gateway answers from memory without a store round trip.
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace corvada::service {

class BlobCache {
public:
    explicit BlobCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

    std::shared_ptr<const std::string> find(const std::string& cid);
    void put(const std::string& cid, std::shared_ptr<const std::string> content);

private:
    using Order = std::list<std::string>;
    struct Item {
        std::shared_ptr<const std::string> content;
        Order::iterator place;
    };
    std::size_t budget_, used_ = 0;
    std::mutex mutex_;
    Order order_;  // most recently used first
    std::unordered_map<std::string, Item> items_;
};

}  // namespace corvada::service
