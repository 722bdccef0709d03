#pragma once
// A UnixFS file DAG built as Kubo's "ipfs add" builds it by default: 256 KiB fixed-size chunks,
// balanced layout with at most 174 links per node, a one-chunk file reduced to its leaf.
// CIDv0 uses dag-pb "file" leaves; CIDv1 uses raw leaves (a one-chunk file is then a raw CID).
#include <string>
#include <string_view>
#include <vector>

#include "ipfs/cid.h"

namespace corvada::ipfs {

inline constexpr std::size_t kChunkBytes = 256 * 1024;
inline constexpr std::size_t kMaxLinksPerNode = 174;

struct Block {
    Cid cid;
    std::string data;
};

struct FileDag {
    Cid root;
    std::vector<Block> blocks;    // depth-first from the root, each block once
    std::uint64_t treeBytes = 0;  // the root block and every block under it, as links count it
};

FileDag buildFileDag(std::string_view bytes, int cidVersion);

// The choices "ipfs add" offers besides the defaults above: the version of dag-pb nodes' CIDs
// and whether leaves are raw blocks (always CIDv1, as a raw block has no CIDv0) or dag-pb
// "file" nodes. Kubo's defaults are {0, false} and {1, true}.
struct DagLayout {
    int cidVersion = 0;
    bool rawLeaves = false;
};
FileDag buildFileDag(std::string_view bytes, DagLayout layout);

// The root CID alone.
Cid fileCid(std::string_view bytes, int cidVersion);

}  // namespace corvada::ipfs
