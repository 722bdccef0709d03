/*
 * Builds a whole UnixFS file DAG in memory and keeps every block for output. buildTree cuts the
 * bytes into leaves through Builder::leaf, then groups each level into parents until one node
 * remains. Builder::store hashes each block and keeps one copy per CID, and finish walks from the
 * root to list the blocks.
 */
#include "ipfs/dagbuilder.h"

#include <algorithm>
#include <map>

#include "ipfs/dagpb.h"
#include "ipfs/unixfs.h"

namespace corvada::ipfs {
namespace {

// A built node: its block, the file bytes under it and its cumulative size (block plus all
// blocks below), which parents record as the link's Tsize.
struct Built {
    Cid cid;
    std::uint64_t fileBytes = 0;
    std::uint64_t treeBytes = 0;
    // CIDs of the direct children in link order, which emit follows to walk the tree.
    std::vector<Cid> children;
};

class Builder {
public:
    explicit Builder(DagLayout layout)
        : version_(layout.cidVersion == 0 ? 0 : 1), rawLeaves_(layout.rawLeaves), layout_(layout) {}

    const DagLayout& layout() const { return layout_; }

    Built leaf(std::string_view chunk) {
        std::string block;
        if (rawLeaves_) {
            block = std::string(chunk);
        } else {
            UnixFsData data;
            // The Data field is left absent for an empty chunk, which matches the framing
            // FileDagStream hashes for the same leaf.
            if (!chunk.empty()) data.data = chunk;
            data.fileSize = chunk.size();
            const std::string meta = encodeUnixFs(data);
            block = encodePbNode(PbNode{{}, meta});
        }
        return store(std::move(block), rawLeaves_ ? kRawCodec : kDagPbCodec, chunk.size(), 0, {});
    }

    Built parent(const std::vector<Built>& children) {
        std::vector<DagChild> links;
        std::uint64_t fileBytes = 0, below = 0;
        std::vector<Cid> cids;
        for (const Built& child : children) {
            links.push_back(DagChild{child.cid, child.fileBytes, child.treeBytes});
            fileBytes += child.fileBytes;
            // A repeated child adds its treeBytes once per link, as Tsize counts it, even though
            // blocks_ keeps only one copy.
            below += child.treeBytes;
            cids.push_back(child.cid);
        }
        return store(encodeFileParent(links.data(), links.size()), kDagPbCodec, fileBytes, below,
                     std::move(cids));
    }

    FileDag finish(const Built& root) {
        FileDag dag{root.cid, {}, root.treeBytes};
        std::map<std::string, bool> emitted;
        emit(root.cid, dag.blocks, emitted);
        return dag;
    }

private:
    Built store(std::string block, std::uint64_t codec, std::uint64_t fileBytes,
                std::uint64_t below, std::vector<Cid> children) {
        // Raw blocks have no CIDv0, so they take version 1 whatever the layout says.
        Cid cid = cidOfBlock(codec == kRawCodec ? 1 : version_, codec, block);
        Built built{cid, fileBytes, block.size() + below, children};
        auto key = cid.bytes();
        // Identical blocks, such as chunks with the same bytes, are stored once under their binary
        // CID.
        if (!blocks_.count(key)) blocks_.emplace(key, Stored{std::move(block), std::move(children)});
        return built;
    }

    void emit(const Cid& cid, std::vector<Block>& out, std::map<std::string, bool>& emitted) {
        const std::string key = cid.bytes();
        // A pre-order walk. A block reached again through another parent is skipped, so it appears
        // once, at its first position.
        if (emitted[key]) return;
        emitted[key] = true;
        const Stored& stored = blocks_.at(key);
        out.push_back(Block{cid, stored.data});
        for (const Cid& child : stored.children) emit(child, out, emitted);
    }

    struct Stored {
        std::string data;
        std::vector<Cid> children;
    };
    int version_;
    bool rawLeaves_;
    DagLayout layout_;
    std::map<std::string, Stored> blocks_;
};

Built buildTree(Builder& builder, std::string_view bytes) {
    const std::size_t chunk = builder.layout().chunkBytes, links = builder.layout().maxLinks;
    std::vector<Built> level;
    // The level.empty() test makes empty input produce one empty leaf, which becomes the root.
    for (std::size_t at = 0; at < bytes.size() || level.empty(); at += chunk)
        level.push_back(builder.leaf(bytes.substr(at, chunk)));
    // Grouping each level by the links per node gives the same tree as filling a balanced tree
    // depth-first: every subtree is full except those on the rightmost path.
    while (level.size() > 1) {
        std::vector<Built> next;
        // Example with 174 links: 175 leaves give two parents, one of 174 leaves and one of 1, and
        // then a root over those two. A single leaf skips the loop and is the root itself.
        for (std::size_t i = 0; i < level.size(); i += links) {
            const auto end = std::min(level.size(), i + links);
            next.push_back(builder.parent({level.begin() + i, level.begin() + end}));
        }
        level = std::move(next);
    }
    return level.front();
}

}  // namespace

FileDag buildFileDag(std::string_view bytes, int cidVersion) {
    return buildFileDag(bytes, defaultLayout(cidVersion));
}

FileDag buildFileDag(std::string_view bytes, DagLayout layout) {
    Builder builder(layout);
    return builder.finish(buildTree(builder, bytes));
}

Cid fileCid(std::string_view bytes, int cidVersion) {
    // The root CID alone comes from the streaming builder, which keeps no blocks.
    return streamedFileCid(bytes, defaultLayout(cidVersion));
}

}  // namespace corvada::ipfs
