#pragma once
// The root CID of a UnixFS file DAG computed while the file is read: chunks are hashed as they
// fill and only the open right edge of the tree is kept (at most maxLinks CIDs per level), so
// any file size takes the same small memory. Gives the same CIDs as buildFileDag.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ipfs/cid.h"

namespace corvada::ipfs {

inline constexpr std::size_t kChunkBytes = 256 * 1024;
inline constexpr std::size_t kMaxLinksPerNode = 174;

// The choices "ipfs add" offers besides the defaults: the version of dag-pb nodes' CIDs and
// whether leaves are raw blocks (always CIDv1, as a raw block has no CIDv0) or dag-pb "file"
// nodes. Kubo's defaults are {0, false} and {1, true}. Chunk size and links per node are
// Kubo's fixed-size chunker and balanced layout; other values serve tests of deep trees.
struct DagLayout {
    int cidVersion = 0;
    bool rawLeaves = false;
    std::size_t chunkBytes = kChunkBytes;
    std::size_t maxLinks = kMaxLinksPerNode;
};

// A node as its parent links it: the file bytes under it and its cumulative size (its block
// plus all blocks below), which the parent records as the link's Tsize.
struct DagChild {
    Cid cid;
    std::uint64_t fileBytes = 0;
    std::uint64_t treeBytes = 0;
};

// The dag-pb block of a UnixFS "file" node over children, in order.
std::string encodeFileParent(const DagChild* children, std::size_t count);

// The layout Kubo uses by default for a CID version.
DagLayout defaultLayout(int cidVersion);

class FileDagStream {
public:
    explicit FileDagStream(DagLayout layout);
    ~FileDagStream();
    FileDagStream(const FileDagStream&) = delete;
    FileDagStream& operator=(const FileDagStream&) = delete;

    // Appends the next bytes of the file, in any pieces.
    void add(std::string_view bytes);
    // Closes the file and returns its root CID; the stream is then spent.
    Cid finish();
    // After finish(): the root block and every block under it, as links count it.
    std::uint64_t treeBytes() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The root CID of bytes held whole.
Cid streamedFileCid(std::string_view bytes, DagLayout layout);

}  // namespace corvada::ipfs
