#pragma once
// Checking content against the CID it was asked for. Every block is hashed and compared with
// the CID that names it, the file DAG is walked from the root, and the file is rebuilt from its
// leaves with every size the UnixFS nodes state checked; all within the limits of a post.
#include <string>
#include <string_view>

#include "ipfs/cid.h"
#include "ipfs/limits.h"
#include "ipfs/result.h"

namespace corvada::ipfs {

// Hands the walk the blocks it asks for, in the order a depth-first walk from the root meets
// them. Each CID is asked for once, with the most bytes its block may have (a longer answer is
// refused, so a source need not take more); a CID met again is announced through revisited()
// with the bytes already checked for it, and a reason there refuses the content.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    virtual Result<std::string> fetch(const Cid& cid, std::size_t maxBytes) = 0;
    virtual std::string revisited(const Cid&, std::string_view /*stored*/) { return ""; }
};

// Walks the file DAG under root and returns the file's bytes.
Result<std::string> assembleFile(const Cid& root, BlockSource& source,
                                 const DagLimits& limits = kPostLimits);

// Checks a CAR v1 answer for root: blocks must come in depth-first order from the root (a
// block repeated where the walk meets it again is allowed), none missing, none left over.
Result<std::string> verifyCar(const Cid& root, std::string_view car,
                              const DagLimits& limits = kPostLimits);

// Whether bytes are the file root names without its blocks: a raw CID by hashing them; a dag-pb
// CID by building the DAGs "ipfs add" builds with its fixed-size chunker (dag-pb leaves linked
// as CIDv0, as by default, or as CIDv1; raw leaves) and comparing the root's digest, so the root
// may be written in either version. A file added with another chunker needs its blocks.
bool isFileOfCid(const Cid& root, std::string_view bytes);

// Checks plain file bytes for root as isFileOfCid does, within the limits.
Result<std::string> verifyFileBytes(const Cid& root, std::string_view bytes,
                                    const DagLimits& limits = kPostLimits);

}  // namespace corvada::ipfs
