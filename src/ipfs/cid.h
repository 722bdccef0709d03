#pragma once
// Content identifiers. CIDv0 is a base58btc sha2-256 multihash of a dag-pb block ("Qm...");
// CIDv1 is <version 1><codec><multihash>, written here in base32 ("b...") and read in base32
// or base58btc ("z..."). Only the codecs a UnixFS file uses are accepted: raw and dag-pb.
#include <cstdint>
#include <string>
#include <string_view>

#include "ipfs/result.h"

namespace corvada::ipfs {

inline constexpr std::uint64_t kRawCodec = 0x55;
inline constexpr std::uint64_t kDagPbCodec = 0x70;

struct Cid {
    int version = 1;
    std::uint64_t codec = kRawCodec;
    std::string digest;  // sha2-256, 32 bytes

    std::string bytes() const;  // binary form: the multihash alone for CIDv0
    std::string text() const;   // "Qm..." for CIDv0, "b..." for CIDv1

    bool operator==(const Cid&) const = default;
};

// The CID of a block's bytes.
Cid cidOfBlock(int version, std::uint64_t codec, std::string_view block);

// True when block hashes to cid's digest.
bool blockMatches(const Cid& cid, std::string_view block);

Result<Cid> parseCid(std::string_view text);

// Reads a binary CID at the front of bytes (as CAR sections and dag-pb links hold them).
Result<Cid> readCidBytes(std::string_view& bytes);

}  // namespace corvada::ipfs
