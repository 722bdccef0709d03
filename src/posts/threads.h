#pragma once
// A forum's conversations, built from its index alone: each reply hangs under the post its
// sealed tag line names (posts/replytag.h). Only a post listed before the reply can be its
// parent, so a forged or damaged reference (garbage, an unknown CID, a parent listed later,
// a cycle, two references) leaves a post without a parent: nothing loops and nothing is
// hidden. No widgets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "posts/postrecord.h"

namespace corvada {

class Threads {
public:
    static constexpr int kNone = -1;
    // Replies deeper than this are listed at this depth, one under another, so that a long
    // chain stays readable.
    static constexpr int kMaxDisplayDepth = 8;

    struct Row {
        std::size_t pos;  // in the posts threaded
        int depth;        // 0 for a thread's first post, at most kMaxDisplayDepth
        bool operator==(const Row&) const = default;
    };

    // One thread: its first post and every reply under it, at any depth.
    struct Summary {
        int replies = 0;
        std::size_t lastPos = 0;  // the thread's latest post (the index lists posts as they come)
        int newReplies = 0;       // replies whose isNew was set when they were threaded
    };

    // Forgets what was threaded and threads posts (in index order).
    void build(const std::vector<TMyRec>& posts);
    // Threads the posts from size() on: those that followed the ones threaded (an index's
    // tail). The earlier posts must be the same as before.
    void append(const std::vector<TMyRec>& posts);

    std::size_t size() const { return nodes_.size(); }
    int parentOf(std::size_t pos) const { return nodes_[pos].parent; }
    std::size_t rootOf(std::size_t pos) const { return nodes_[pos].root; }
    // 0 for a post without parent; uncapped.
    int depthOf(std::size_t pos) const { return nodes_[pos].depth; }
    bool hasReplies(std::size_t pos) const { return nodes_[pos].firstReply != kNone; }
    // The direct replies to the post, in index order.
    std::vector<std::size_t> repliesTo(std::size_t pos) const;
    // The post listed right after pos and all its replies, counting only the posts before
    // `before` (as if only those were threaded), or kNone when the listing ends there.
    int nextAfterReplies(std::size_t pos, std::size_t before) const;
    // The summary of the thread the post belongs to.
    const Summary& summaryOf(std::size_t pos) const { return summaries_[nodes_[pos].root]; }
    // The thread of a post lost one new reply (it was opened); every reply was read.
    void noteRead(std::size_t pos);
    void noteAllRead();

    // The threaded list: threads in the order of their first posts, each post followed by its
    // replies (depth first, in index order).
    std::vector<Row> rows() const {
        return rows([](std::size_t) { return true; });
    }
    // The same with only the posts listed(pos) accepts: a listed reply whose parent is not
    // listed goes under its nearest listed ancestor, or to the top.
    template <class Listed>
    std::vector<Row> rows(Listed listed) const {
        std::vector<Row> out;
        out.reserve(nodes_.size());
        std::vector<std::pair<std::int32_t, int>> stack;
        for (std::uint32_t root : roots_) walk(root, listed, out, stack);
        return out;
    }
    // One thread as rows, from its first post (the thread of pos, whichever post pos is).
    std::vector<Row> threadRows(std::size_t pos) const {
        std::vector<Row> out;
        std::vector<std::pair<std::int32_t, int>> stack;
        walk(nodes_[pos].root, [](std::size_t) { return true; }, out, stack);
        return out;
    }

private:
    struct Node {
        std::int32_t parent = kNone;
        std::uint32_t root = 0;
        std::int32_t depth = 0;
        std::int32_t firstReply = kNone, lastReply = kNone, nextSibling = kNone;
    };

    int findListed(const std::vector<TMyRec>& posts, std::string_view cid) const;
    void add(const std::vector<TMyRec>& posts, std::size_t pos);

    // Depth first without recursion: a chain may be as long as the index. stack is only
    // room, kept between threads.
    template <class Listed>
    void walk(std::uint32_t root, const Listed& listed, std::vector<Row>& out,
              std::vector<std::pair<std::int32_t, int>>& stack) const {
        // Each step: a post and the depth it gets when listed.
        stack.assign(1, {std::int32_t(root), 0});
        while (!stack.empty()) {
            const auto [pos, depth] = stack.back();
            stack.pop_back();
            const Node& node = nodes_[std::size_t(pos)];
            // The siblings after this post come after its whole subtree; they are not pushed
            // for the thread's first post, whose siblings are other threads.
            if (node.nextSibling != kNone && std::uint32_t(pos) != root) stack.emplace_back(node.nextSibling, depth);
            int below = depth;
            if (listed(std::size_t(pos))) {
                out.push_back({std::size_t(pos), std::min(depth, kMaxDisplayDepth)});
                ++below;
            }
            if (node.firstReply != kNone) stack.emplace_back(node.firstReply, below);
        }
    }

    std::vector<Node> nodes_;
    std::vector<Summary> summaries_;  // by the position of each thread's first post
    std::vector<std::uint32_t> roots_;
    // Content ids by hash, open addressing: each slot holds a hash and 1 + the position of the
    // first post listing an id of that hash (0: empty). A find checks the id itself.
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t posPlusOne = 0;
    };
    void remember(std::size_t hash, std::uint32_t pos);
    std::vector<Slot> byCid_;
    std::size_t cidsKept_ = 0;
};

}  // namespace corvada
