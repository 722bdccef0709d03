#pragma once
// A UnixFS file DAG built as Kubo's "ipfs add" builds it by default: 256 KiB fixed-size chunks,
// balanced layout with at most 174 links per node, a one-chunk file reduced to its leaf.
// CIDv0 uses dag-pb "file" leaves; CIDv1 uses raw leaves (a one-chunk file is then a raw CID).
#include <string>
#include <string_view>
#include <vector>

#include "ipfs/cid.h"
#include "ipfs/dagstream.h"

namespace corvada::ipfs {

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

// The whole DAG with every block, for serving or archiving it (a root CID alone is cheaper
// from FileDagStream).
FileDag buildFileDag(std::string_view bytes, DagLayout layout);

// The root CID alone, streamed with Kubo's default layout for the version.
Cid fileCid(std::string_view bytes, int cidVersion);

}  // namespace corvada::ipfs
