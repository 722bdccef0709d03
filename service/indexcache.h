#pragma once
// The compiled index of each forum, kept in memory with what an index fetch checks (the
// forum's password hash and its members), so a fetch is a lookup and a copy. Entries are
// immutable snapshots shared between threads; a change makes a new snapshot.
//
// Consistency with the store: a change brackets its write transaction with beginChange and
// endChange (the store runs writes one at a time and calls both in the same turn), and a
// reader that builds an entry from the store takes a ticket before its read transaction and
// offers the entry afterwards; the offer is dropped when any change began meanwhile, since
// the reader's snapshot may predate it. This relies on every change to forums going through
// this process. When several service instances share one store, each entry also keeps the
// forum's index version from the store, and a fetch compares it with the store's before it
// trusts the entry (service/posting.cpp).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/indextail.h"
#include "service/reply.h"

namespace corvada::service {

// The index text is kept in pieces: the header line, then the posts in chunks of about
// kIndexChunkBytes. Registering a post copies only the last chunk, and an answer sends the
// pieces as they are.
struct ForumIndex {
    using Piece = std::shared_ptr<const std::string>;

    std::string phash;
    std::shared_ptr<const std::unordered_set<std::string>> members;  // uhashes
    long long balance = 0;
    long long version = 0;      // the forums row's index_version this entry shows
    Piece header;               // "balance,offset\n"
    std::vector<Piece> chunks;  // five lines per post, in order; a chunk holds whole posts
    std::vector<std::size_t> chunkFirstPost;  // per chunk: the number of posts before it
    std::size_t postCount = 0;

    std::vector<Piece> pieces() const;  // header, then chunks
    // Adds lines holding count whole posts, opening a new chunk when the last one is full.
    void appendPosts(const std::string& postLines, std::size_t count);
    // The header and the posts after the first held.posts, when the last of those has
    // held.digest; nullopt when it has not or there are fewer posts.
    std::optional<std::vector<Piece>> tailPieces(const protocol::HeldIndex& held) const;
    // The whole index (header, then posts) as an in-memory file the kernel sends from, made by
    // the second answer that asks (the entry a registration makes is often answered once, to
    // its poster, and a file for it would be a copy for nothing); nullptr before, for an index
    // below kIndexFileThreshold, while kMaxIndexFiles are held, or while another answer is
    // making it (the pieces serve then).
    std::shared_ptr<const FileBody> wholeFile() const;

private:
    // Not copied with the entry: a copy is changed afterwards.
    struct FileSlot {
        FileSlot() = default;
        FileSlot(const FileSlot&) {}
        FileSlot& operator=(const FileSlot&) { return *this; }
        std::mutex mutex;
        std::shared_ptr<const FileBody> file;
        unsigned asked = 0;
    };
    mutable FileSlot wholeFile_;
};

// Indexes from this size on are answered from a file; each such file is a descriptor, and at
// most kMaxIndexFiles are held at once (counted in the descriptor budget).
inline constexpr std::size_t kIndexFileThreshold = 64 * 1024;
inline constexpr std::size_t kMaxIndexFiles = 16;

inline constexpr std::size_t kIndexChunkBytes = 64 * 1024;

class IndexCache {
public:
    using Entry = std::shared_ptr<const ForumIndex>;
    using Update = std::function<Entry(const Entry& old)>;

    Entry find(const std::string& forumId) const;

    struct Stats {
        std::size_t entries = 0, bytes = 0;  // bytes of index text
        unsigned long long hits = 0, misses = 0;  // of find(), since the start
    };
    Stats stats() const;

    struct Ticket {
        bool hadSlot = false;
        std::uint64_t generation = 0, forgotten = 0;
    };
    Ticket ticket(const std::string& forumId) const;
    void offer(const std::string& forumId, const Ticket& ticket, Entry entry);

    // Lets every entry go, and every offer of an entry read before; a change under way keeps
    // its slot (its update checks the version it builds on).
    void forgetAll();

    void beginChange(const std::string& forumId);
    // Installs update(old) and returns it; nullptr forgets the forum (its slot goes too, so
    // requests for forums that do not exist leave nothing behind).
    Entry endChange(const std::string& forumId, const Update& update);

private:
    struct Slot {
        std::uint64_t generation = 0;  // odd while a change is under way
        Entry entry;
    };
    mutable std::mutex mutex_;
    mutable std::atomic<unsigned long long> hits_{0}, misses_{0};
    std::unordered_map<std::string, Slot> slots_;
    std::uint64_t forgotten_ = 0;  // slots removed so far: an offer for a missing slot
                                   // must not follow a removal it did not see
};

// The index line of the header: balance and the offset clients add to post times.
std::string indexHeader(long long balance, long long offset);
// The five lines of one post.
std::string indexPostLines(const std::string& author, const std::string& tags,
                           const std::string& title, const std::string& cid, long long postedAt);
// entry with one more post (none when postLines is empty), a new balance and index version.
IndexCache::Entry withPost(const ForumIndex& entry, const std::string& postLines,
                           long long balance, long long offset, long long version);

}  // namespace corvada::service
