#include "service/indexcache.h"

namespace corvada::service {

IndexCache::Entry IndexCache::find(const std::string& forumId) const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(forumId);
    Entry entry = it == slots_.end() ? nullptr : it->second.entry;
    ++(entry ? hits_ : misses_);
    return entry;
}

IndexCache::Stats IndexCache::stats() const {
    std::lock_guard lock(mutex_);
    Stats s{0, 0, hits_.load(), misses_.load()};
    for (const auto& [id, slot] : slots_) {
        if (!slot.entry) continue;
        ++s.entries;
        if (slot.entry->header) s.bytes += slot.entry->header->size();
        for (const auto& chunk : slot.entry->chunks) s.bytes += chunk->size();
    }
    return s;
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

void appendPostLines(std::vector<ForumIndex::Piece>& chunks, const std::string& postLines) {
    if (postLines.empty()) return;
    if (!chunks.empty() && chunks.back()->size() + postLines.size() <= kIndexChunkBytes) {
        auto last = std::make_shared<std::string>();
        last->reserve(chunks.back()->size() + postLines.size());
        last->append(*chunks.back()).append(postLines);
        chunks.back() = std::move(last);
    } else {
        chunks.push_back(std::make_shared<const std::string>(postLines));
    }
}

IndexCache::Entry withPost(const ForumIndex& entry, const std::string& postLines,
                           long long balance, long long offset, long long version) {
    auto next = std::make_shared<ForumIndex>(entry);
    next->balance = balance;
    next->version = version;
    next->header = std::make_shared<const std::string>(indexHeader(balance, offset));
    appendPostLines(next->chunks, postLines);
    return next;
}

std::vector<ForumIndex::Piece> ForumIndex::pieces() const {
    std::vector<Piece> all;
    all.reserve(chunks.size() + 1);
    all.push_back(header);
    all.insert(all.end(), chunks.begin(), chunks.end());
    return all;
}

}  // namespace corvada::service
