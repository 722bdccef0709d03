/*
 * Checks content against a root CID. Walker walks the DAG depth-first from the root, takes each
 * block from a BlockSource, and checks it against its CID. It caches checked blocks by CID bytes
 * and appends leaf content to one string, comparing every size the UnixFS nodes state. It enforces
 * depth, block count, byte totals and file size as it goes. CarSource serves a parsed CAR in
 * section order, so verifyCar passes only when the CAR lists blocks in walk order. isFileOfCid
 * instead rebuilds candidate DAGs from the whole file and compares root digests.
 */
#include "ipfs/verify.h"

#include <algorithm>
#include <map>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/dagpb.h"
#include "ipfs/dagstream.h"
#include "ipfs/unixfs.h"

namespace corvada::ipfs {
namespace {

// Shared by the checks made before and after a fetch.
constexpr const char* kTooManyBytes = "the DAG's blocks add up to more than any post's";

class Walker {
public:
    Walker(BlockSource& source, const DagLimits& limits) : source_(source), limits_(limits) {}

    Result<std::uint64_t> walk(const Cid& cid, std::size_t depth) {
        if (depth > limits_.maxDepth) return fail("the DAG is deeper than any post's");
        // visits_ counts every visit, cached revisits included, so a DAG that links one block many
        // times still reaches maxBlocks.
        if (++visits_ > limits_.maxBlocks) return fail("the DAG has more blocks than any post's");
        auto block = blockOf(cid);
        if (!block) return fail(block.error());
        // All of a raw block's bytes are file content; the parent checks the returned size against
        // its stated block size.
        if (cid.codec == kRawCodec) return append(*block.value());
        return walkNode(*block.value(), depth);
    }

    // Moves the assembled file out, so it is meant for one call after a successful walk.
    std::string take() { return std::move(file_); }

private:
    Result<const std::string*> blockOf(const Cid& cid) {
        // A cached block skips the fetch and the hash, but the source's revisited() can still
        // refuse the content.
        const std::string key = cid.bytes();
        if (auto found = seen_.find(key); found != seen_.end()) {
            if (std::string refused = source_.revisited(cid, found->second); !refused.empty())
                return fail(refused);
            return &found->second;
        }
        // The check comes before the subtraction, so room cannot wrap below zero.
        if (fetched_ >= limits_.maxFetchedBytes) return fail(kTooManyBytes);
        const std::size_t room = limits_.maxFetchedBytes - fetched_;
        // The source is asked for at most the smaller of the two limits. With maxFetchedBytes
        // 1000, 900 already fetched and maxBlockBytes 256, it asks for 100 bytes. The answer is
        // still checked below.
        auto block = source_.fetch(cid, std::min(limits_.maxBlockBytes, room));
        if (!block) return fail(block.error());
        if (block->size() > limits_.maxBlockBytes) return fail("a block is larger than any block of a post");
        if (block->size() > room) return fail(kTooManyBytes);
        fetched_ += block->size();
        // A block counts toward fetched_ before its hash is checked; a mismatch ends the walk
        // anyway.
        if (!blockMatches(cid, *block))
            return fail("a block does not match its address " + cid.text());
        // std::map nodes keep their addresses, so the returned pointer stays valid as later blocks
        // are inserted.
        return &seen_.emplace(key, std::move(block).value()).first->second;
    }

    Result<std::uint64_t> append(std::string_view bytes) {
        if (file_.size() + bytes.size() > limits_.maxFileBytes)
            return fail("the file is larger than any post can be");
        file_.append(bytes);
        return static_cast<std::uint64_t>(bytes.size());
    }

    Result<std::uint64_t> walkNode(std::string_view block, std::size_t depth) {
        auto node = decodePbNode(block, limits_.maxLinks);
        if (!node) return fail(node.error());
        if (!node->data) return fail("a dag-pb node has no UnixFS data");
        // maxLinks also caps the block sizes, which must match the link count below.
        auto unixfs = decodeUnixFs(*node->data, limits_.maxLinks);
        if (!unixfs) return fail(unixfs.error());
        const UnixFsData& meta = unixfs.value();
        // One size is required per link, so each child's result can be checked against its own
        // entry.
        if (meta.blockSizes.size() != node->links.size())
            return fail("a UnixFS node lists " + std::to_string(meta.blockSizes.size()) +
                        " block sizes for " + std::to_string(node->links.size()) + " links");
        if (meta.type == UnixFsType::Raw && !node->links.empty())
            return fail("a UnixFS raw node has links");
        std::uint64_t total = 0;
        // The node's own data comes before its children's content in the file.
        if (meta.data) {
            auto own = append(*meta.data);
            if (!own) return own;
            total += *own;
        }
        for (std::size_t i = 0; i < node->links.size(); ++i) {
            auto child = walk(node->links[i].cid, depth + 1);
            if (!child) return child;
            // If a parent states 262144 for a child whose walk yields 262000 bytes, the content is
            // refused.
            if (*child != meta.blockSizes[i])
                return fail("a child's content differs from the size its parent states");
            total += *child;
        }
        // When present, fileSize must equal the node's own data plus the content of all its
        // children.
        if (meta.fileSize && *meta.fileSize != total)
            return fail("a UnixFS node's content differs from the file size it states");
        return total;
    }

    BlockSource& source_;
    // Held by reference, so the limits must outlive the Walker; assembleFile's parameter does.
    const DagLimits& limits_;
    std::map<std::string, std::string> seen_;
    std::size_t visits_ = 0;
    std::size_t fetched_ = 0;
    std::string file_;
};

class CarSource : public BlockSource {
public:
    explicit CarSource(const CarContent& car) : car_(car) {}

    // maxBytes goes unused because the sections are already in memory; Walker checks sizes after
    // the fetch.
    Result<std::string> fetch(const Cid& cid, std::size_t) override {
        if (next_ == car_.sections.size()) return fail("the CAR lacks block " + cid.text());
        const CarSection& section = car_.sections[next_++];
        // Each fetch takes the next section, which makes the CAR's order the walk's order.
        if (!(section.cid == cid))
            return fail("the CAR's blocks are out of order, duplicated or missing (expected " +
                        cid.text() + ")");
        return std::string(section.data);
    }

    // A CAR sent with duplicates repeats a block where the walk meets it again. The repeat is
    // compared with the bytes already checked, not hashed again: a CID repeated with other
    // bytes is a forgery, refused at once rather than rehashed at every later visit.
    std::string revisited(const Cid& cid, std::string_view stored) override {
        // If the next section is not this CID, nothing is consumed and the revisit is accepted
        // from the cache.
        if (next_ == car_.sections.size() || !(car_.sections[next_].cid == cid)) return "";
        if (car_.sections[next_].data != stored)
            return "the CAR repeats block " + cid.text() + " with other bytes";
        ++next_;
        return "";
    }

    bool consumed() const { return next_ == car_.sections.size(); }

private:
    const CarContent& car_;
    std::size_t next_ = 0;
};

}  // namespace

Result<std::string> assembleFile(const Cid& root, BlockSource& source, const DagLimits& limits) {
    Walker walker(source, limits);
    // The walk's total size goes unused; only the assembled bytes are returned.
    auto size = walker.walk(root, 0);
    if (!size) return fail(size.error());
    return walker.take();
}

Result<std::string> verifyCar(const Cid& root, std::string_view bytes, const DagLimits& limits) {
    auto car = readCar(bytes, limits);
    if (!car) return fail(car.error());
    // The CAR must name exactly one root, and it must be the one requested.
    if (car->roots.size() != 1 || !(car->roots.front() == root))
        return fail("the CAR is not rooted at the requested CID");
    CarSource source(car.value());
    auto file = assembleFile(root, source, limits);
    if (!file) return file;
    // Sections the walk never asked for are refused.
    if (!source.consumed()) return fail("the CAR holds blocks that are not part of the file");
    return file;
}

bool isFileOfCid(const Cid& root, std::string_view bytes) {
    // A raw CID is one block, so the bytes are hashed directly.
    if (root.codec == kRawCodec) return blockMatches(root, bytes);
    // One level of links holds any post; there raw leaves linked from a CIDv0 or a CIDv1 node
    // give the same node, so these three are every layout of the fixed-size chunker.
    for (const DagLayout layout : {DagLayout{0, false}, DagLayout{1, true}, DagLayout{1, false}}) {
        const Cid built = streamedFileCid(bytes, layout);
        // Only the digest and the dag-pb codec are compared, so a CIDv0 root and a CIDv1 dag-pb
        // root with the same digest both match.
        if (built.codec == kDagPbCodec && built.digest == root.digest) return true;
    }
    return false;
}

Result<std::string> verifyFileBytes(const Cid& root, std::string_view bytes, const DagLimits& limits) {
    // The size is checked first, so an oversized input is not run through three DAG builds.
    if (bytes.size() > limits.maxFileBytes) return fail("the file is larger than any post can be");
    if (!isFileOfCid(root, bytes)) return fail("the content does not match its address");
    return std::string(bytes);
}

}  // namespace corvada::ipfs
