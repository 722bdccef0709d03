#pragma once
// Multihashes: only sha2-256 (code 0x12, 32-byte digest) is made or accepted. Content named by
// any other function is refused rather than trusted unchecked.
#include <string>
#include <string_view>

#include "ipfs/result.h"

namespace corvada::ipfs {

inline constexpr std::uint64_t kSha2_256 = 0x12;
inline constexpr std::size_t kSha256Size = 32;

// The 32-byte SHA-256 digest of bytes.
std::string sha256(std::string_view bytes);

// 0x12 0x20 followed by the digest.
std::string sha256Multihash(std::string_view digest);

// Reads one multihash at the front of bytes, advances past it and returns its sha2-256 digest.
Result<std::string> readSha256Multihash(std::string_view& bytes);

}  // namespace corvada::ipfs
