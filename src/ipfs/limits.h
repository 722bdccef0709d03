#pragma once
// What a post's file can be on IPFS, so content from a gateway is never allowed to grow past it.
// A post holds at most 500,000 bytes before sealing; its sealed file is Base64 text of the
// sealed archive, about 4/3 of it, so 1 MiB leaves a wide margin. Blocks may be as large as
// the 1 MiB chunks some importers use, plus their node framing.
#include <cstddef>

namespace corvada::ipfs {

struct DagLimits {
    std::size_t maxFileBytes = 1u << 20;
    std::size_t maxBlockBytes = (1u << 20) + 4096;
    std::size_t maxBlocks = 4096;   // block visits, repeats included
    std::size_t maxLinks = 1024;    // links of one node
    std::size_t maxDepth = 12;      // Kubo's layout needs depth 1 for a file of up to 43 MiB
    std::size_t maxCarBytes = 2u << 20;
    // Bytes of distinct blocks fetched for one file, as a CAR answer is bounded too: without it
    // a DAG of large nodes carrying a few bytes of file could cost gigabytes of transfer.
    std::size_t maxFetchedBytes = 2u << 20;
};

inline constexpr DagLimits kPostLimits{};

}  // namespace corvada::ipfs
