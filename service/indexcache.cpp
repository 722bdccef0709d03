/*
 * Keeps one immutable ForumIndex snapshot per forum behind a mutex. Each slot carries a generation
 * that is odd while a change runs, and the cache counts slot removals, so offer can tell whether a
 * reader's entry may predate a change. endChange builds the next snapshot outside the lock.
 * Snapshots hold their text as shared pieces: withPost copies an entry and appendPosts replaces
 * only its last chunk. tailPieces answers from a client's last held post on, and wholeFile makes
 * one in-memory file for a large index.
 */
#include "service/indexcache.h"

#include <algorithm>

#include "service/http/memoryfile.h"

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
    // All three values are taken under one lock.
    if (it == slots_.end()) return {false, 0, forgotten_};
    return {true, it->second.generation, forgotten_};
}

void IndexCache::offer(const std::string& forumId, const Ticket& ticket, Entry entry) {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(forumId);
    // With no slot now, the entry lands only if there was none at ticket time and no slot has been
    // removed since.
    if (it == slots_.end()) {
        if (!ticket.hadSlot && ticket.forgotten == forgotten_)
            slots_[forumId].entry = std::move(entry);
    } else if (ticket.hadSlot && it->second.generation == ticket.generation &&
               ticket.generation % 2 == 0) {
        // Otherwise the generation must equal the ticket's and be even. With a ticket at 2, a
        // beginChange (3) and endChange (4) in between make the offer drop.
        it->second.entry = std::move(entry);
    }
}

void IndexCache::forgetAll() {
    std::lock_guard lock(mutex_);
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.generation % 2 == 0) {
            // Offers holding a ticket from an erased slot find no slot and drop. forgotten_ below
            // stops those that saw no slot.
            it = slots_.erase(it);
        } else {
            it->second.entry = nullptr;
            it->second.generation += 2;  // still odd: no offer lands until the change ends
            ++it;
        }
    }
    ++forgotten_;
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
        // Counting the removal stops offers from readers whose ticket saw no slot before it.
        slots_.erase(forumId);
        ++forgotten_;
        return next;
    }
    Slot& slot = slots_[forumId];
    slot.entry = next;
    // After beginChange this makes the generation even again, so later tickets can be offered.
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

void ForumIndex::appendPosts(const std::string& postLines, std::size_t count) {
    if (postLines.empty()) return;
    // Pieces are const and shared with older snapshots through withPost's copy, so the last chunk
    // is copied with the new lines rather than grown in place. Lines larger than a chunk on their
    // own still open a single chunk.
    if (!chunks.empty() && chunks.back()->size() + postLines.size() <= kIndexChunkBytes) {
        auto last = std::make_shared<std::string>();
        last->reserve(chunks.back()->size() + postLines.size());
        last->append(*chunks.back()).append(postLines);
        chunks.back() = std::move(last);
    } else {
        chunks.push_back(std::make_shared<const std::string>(postLines));
        chunkFirstPost.push_back(postCount);
    }
    postCount += count;
}

namespace {

// Where the line after the given number of line breaks from `from` begins (npos: not there).
std::size_t afterLines(const std::string& text, std::size_t from, std::size_t lines) {
    for (; lines > 0; --lines) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos) return std::string::npos;
        from = end + 1;
    }
    return from;
}

}  // namespace

std::optional<std::vector<ForumIndex::Piece>> ForumIndex::tailPieces(
    const protocol::HeldIndex& held) const {
    if (held.posts == 0 || held.posts > postCount) return std::nullopt;
    const std::size_t last = held.posts - 1;
    // For chunkFirstPost {0, 300, 610} and held.posts 305, last is 304 and upper_bound points at
    // 610, so the chunk is 1. Its first 20 lines are skipped, and the next five are the post whose
    // digest is compared.
    const std::size_t chunk =
        std::size_t(std::upper_bound(chunkFirstPost.begin(), chunkFirstPost.end(), last) -
                    chunkFirstPost.begin()) - 1;
    const std::string& text = *chunks[chunk];
    const std::size_t begin = afterLines(text, 0, 5 * (last - chunkFirstPost[chunk]));
    const std::size_t end = begin == std::string::npos ? begin : afterLines(text, begin, 5);
    if (end == std::string::npos ||
        protocol::postDigest(std::string_view(text).substr(begin, end - begin)) != held.digest)
        return std::nullopt;
    std::vector<Piece> tail{header};
    // The rest of that chunk after the held post becomes a new piece, and later chunks are sent as
    // they are.
    if (end < text.size()) tail.push_back(std::make_shared<const std::string>(text.substr(end)));
    tail.insert(tail.end(), chunks.begin() + std::ptrdiff_t(chunk) + 1, chunks.end());
    return tail;
}

IndexCache::Entry withPost(const ForumIndex& entry, const std::string& postLines,
                           long long balance, long long offset, long long version) {
    // The copy shares the pieces but not the file slot, so the new entry asks for its file afresh.
    auto next = std::make_shared<ForumIndex>(entry);
    next->balance = balance;
    next->version = version;
    next->header = std::make_shared<const std::string>(indexHeader(balance, offset));
    next->appendPosts(postLines, postLines.empty() ? 0 : 1);
    return next;
}

namespace {
std::atomic<std::size_t> indexFilesHeld{0};
}  // namespace

std::shared_ptr<const FileBody> ForumIndex::wholeFile() const {
    std::unique_lock lock(wholeFile_.mutex, std::try_to_lock);
    if (!lock.owns_lock()) return nullptr;
    // From the second call on the result is fixed for this entry, even when null, so a small index
    // or a full budget is not retried.
    if (wholeFile_.asked >= 2) return wholeFile_.file;  // made, or not to be made
    if (++wholeFile_.asked < 2) return nullptr;
    std::vector<Piece> all = pieces();
    std::vector<std::string_view> views;
    std::size_t size = 0;
    for (const Piece& piece : all) {
        views.emplace_back(*piece);
        size += piece->size();
    }
    if (size < kIndexFileThreshold) return nullptr;
    // fetch_add reserves a place before the file is made. A place over the budget, or a failed
    // make, is given back.
    if (indexFilesHeld.fetch_add(1) >= kMaxIndexFiles) {
        --indexFilesHeld;
        return nullptr;
    }
    auto made = memoryFile(views);
    if (!made) {
        --indexFilesHeld;
        return nullptr;
    }
    // The count follows the file: it ends with the last answer still sending from it.
    wholeFile_.file = std::shared_ptr<const FileBody>(made.get(), [made](const FileBody*) mutable {
        made.reset();
        --indexFilesHeld;
    });
    return wholeFile_.file;
}

std::vector<ForumIndex::Piece> ForumIndex::pieces() const {
    std::vector<Piece> all;
    all.reserve(chunks.size() + 1);
    all.push_back(header);
    all.insert(all.end(), chunks.begin(), chunks.end());
    return all;
}

}  // namespace corvada::service
