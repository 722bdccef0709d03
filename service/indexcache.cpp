#include "service/indexcache.h"

namespace corvada::service {

IndexCache::Entry IndexCache::find(const std::string& forumId) const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(forumId);
    return it == slots_.end() ? nullptr : it->second.entry;
}

IndexCache::Ticket IndexCache::ticket(const std::string& forumId) const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(forumId);
    if (it == slots_.end()) return {false, 0, forgotten_};
    return {true, it->second.generation, forgotten_};
}

void IndexCache::offer(const std::string& forumId, const Ticket& ticket, Entry entry) {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(forumId);
    if (it == slots_.end()) {
        if (!ticket.hadSlot && ticket.forgotten == forgotten_)
            slots_[forumId].entry = std::move(entry);
    } else if (ticket.hadSlot && it->second.generation == ticket.generation &&
               ticket.generation % 2 == 0) {
        it->second.entry = std::move(entry);
    }
}

void IndexCache::beginChange(const std::string& forumId) {
    std::lock_guard lock(mutex_);
    ++slots_[forumId].generation;
}

IndexCache::Entry IndexCache::endChange(const std::string& forumId, const Update& update) {
    Entry old;
    {
        std::lock_guard lock(mutex_);
        old = slots_[forumId].entry;
    }
    // Built outside the lock: fetches of other forums go on meanwhile. No other change can
    // run (the store serialises them) and no offer is taken while the generation is odd.
    Entry next = update(old);
    std::lock_guard lock(mutex_);
    if (!next) {
        slots_.erase(forumId);
        ++forgotten_;
        return next;
    }
    Slot& slot = slots_[forumId];
    slot.entry = next;
    ++slot.generation;
    return next;
}

std::string indexHeader(long long balance, long long offset) {
    return std::to_string(balance) + "," + std::to_string(offset) + "\n";
}

std::string indexPostLines(const std::string& author, const std::string& tags,
                           const std::string& title, const std::string& cid, long long postedAt) {
    return author + "\n" + tags + "\n" + title + "\n" + cid + "\n" + std::to_string(postedAt) +
           "\n";
}

IndexCache::Entry withPost(const ForumIndex& entry, const std::string& postLines,
                           long long balance, long long offset) {
    const std::string& old = *entry.text;
    std::size_t oldHeader = old.find('\n') + 1;
    std::string header = indexHeader(balance, offset);
    auto text = std::make_shared<std::string>();
    text->reserve(header.size() + old.size() - oldHeader + postLines.size());
    text->append(header).append(old, oldHeader, std::string::npos).append(postLines);
    auto next = std::make_shared<ForumIndex>(entry);
    next->balance = balance;
    next->text = std::move(text);
    return next;
}

}  // namespace corvada::service
