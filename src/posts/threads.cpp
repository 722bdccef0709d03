#include "posts/threads.h"

#include <bit>
#include <functional>
#include <utility>

#include "posts/replytag.h"

namespace corvada {

void Threads::build(const std::vector<TMyRec>& posts) {
    nodes_.clear();
    summaries_.clear();
    roots_.clear();
    byCid_.assign(std::bit_ceil(2 * posts.size() + 16), Slot{});
    cidsKept_ = 0;
    nodes_.reserve(posts.size());
    summaries_.reserve(posts.size());
    append(posts);
}

void Threads::append(const std::vector<TMyRec>& posts) {
    for (std::size_t pos = nodes_.size(); pos < posts.size(); ++pos) add(posts, pos);
}

int Threads::findListed(const std::vector<TMyRec>& posts, std::string_view cid) const {
    if (byCid_.empty()) return kNone;
    const std::size_t hash = std::hash<std::string_view>()(cid);
    const std::size_t mask = byCid_.size() - 1;
    for (std::size_t at = hash & mask; byCid_[at].posPlusOne != 0; at = (at + 1) & mask) {
        if (byCid_[at].hash != hash) continue;
        // Two ids of one hash: the later one is not found, and its replies have no parent.
        const std::uint32_t pos = byCid_[at].posPlusOne - 1;
        return posts[pos].cid == cid ? int(pos) : kNone;
    }
    return kNone;
}

void Threads::remember(std::size_t hash, std::uint32_t pos) {
    // Kept at most half full, so a probe ends soon at an empty slot.
    if (2 * (cidsKept_ + 1) > byCid_.size()) {
        std::vector<Slot> old = std::exchange(byCid_, std::vector<Slot>(std::max<std::size_t>(64, 2 * byCid_.size())));
        cidsKept_ = 0;
        for (const Slot& slot : old)
            if (slot.posPlusOne != 0) remember(slot.hash, slot.posPlusOne - 1);
    }
    const std::size_t mask = byCid_.size() - 1;
    std::size_t at = hash & mask;
    for (; byCid_[at].posPlusOne != 0; at = (at + 1) & mask)
        if (byCid_[at].hash == hash) return;  // the first listing keeps the id
    byCid_[at] = {hash, pos + 1};
    ++cidsKept_;
}

void Threads::add(const std::vector<TMyRec>& posts, std::size_t pos) {
    const TMyRec& rec = posts[pos];
    Node& node = nodes_.emplace_back();
    summaries_.emplace_back().lastPos = pos;
    // Looked up before this post's own id is known: no post can answer itself, and every
    // parent comes earlier, so no chain of parents ever comes back.
    const std::string_view parentCid = replyParentCid(rec.tags);
    const int parent = parentCid.empty() ? kNone : findListed(posts, parentCid);
    remember(std::hash<std::string_view>()(rec.cid), std::uint32_t(pos));
    if (parent == kNone) {
        node.root = std::uint32_t(pos);
        roots_.push_back(std::uint32_t(pos));
        return;
    }
    Node& up = nodes_[std::size_t(parent)];
    node.parent = parent;
    node.root = up.root;
    node.depth = up.depth + 1;
    if (up.lastReply == kNone)
        up.firstReply = std::int32_t(pos);
    else
        nodes_[std::size_t(up.lastReply)].nextSibling = std::int32_t(pos);
    up.lastReply = std::int32_t(pos);
    Summary& thread = summaries_[node.root];
    ++thread.replies;
    thread.lastPos = pos;
    if (rec.isNew) ++thread.newReplies;
}

std::vector<std::size_t> Threads::repliesTo(std::size_t pos) const {
    std::vector<std::size_t> replies;
    for (std::int32_t r = nodes_[pos].firstReply; r != kNone; r = nodes_[std::size_t(r)].nextSibling)
        replies.push_back(std::size_t(r));
    return replies;
}

int Threads::nextAfterReplies(std::size_t pos, std::size_t before) const {
    // Up from pos, the first later sibling of a post on the way. Siblings come in index order:
    // once one is too late, so are those after it.
    std::int32_t at = std::int32_t(pos);
    for (; nodes_[std::size_t(at)].parent != kNone; at = nodes_[std::size_t(at)].parent) {
        const std::int32_t next = nodes_[std::size_t(at)].nextSibling;
        if (next != kNone && std::size_t(next) < before) return next;
    }
    // At the thread's first post: the next thread's.
    const auto next = std::upper_bound(roots_.begin(), roots_.end(), std::uint32_t(at));
    return next != roots_.end() && *next < before ? int(*next) : kNone;
}

void Threads::noteRead(std::size_t pos) {
    if (nodes_[pos].parent == kNone) return;
    Summary& thread = summaries_[nodes_[pos].root];
    if (thread.newReplies > 0) --thread.newReplies;
}

void Threads::noteAllRead() {
    for (std::uint32_t root : roots_) summaries_[root].newReplies = 0;
}

}  // namespace corvada
