#pragma once
// CAR v1 archives: a varint-framed dag-cbor header {roots: [CID], version: 1} followed by
// varint-framed sections <CID bytes><block bytes>. A CIDv0 section holds the bare multihash.
#include <string>
#include <string_view>
#include <vector>

#include "ipfs/cid.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/limits.h"
#include "ipfs/result.h"

namespace corvada::ipfs {

std::string writeCar(const Cid& root, const std::vector<Block>& blocks);

struct CarSection {
    Cid cid;
    std::string_view data;  // inside the bytes given to readCar
};

struct CarContent {
    std::vector<Cid> roots;
    std::vector<CarSection> sections;  // in archive order; nothing is checked against its CID yet
};

// Parses the archive's framing within the limits (total size, section count, block size).
Result<CarContent> readCar(std::string_view bytes, const DagLimits& limits);

// True when bytes begin with something that parses as a CAR v1 header.
bool looksLikeCar(std::string_view bytes);

}  // namespace corvada::ipfs
