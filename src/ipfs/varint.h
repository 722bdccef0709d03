#pragma once
// Unsigned LEB128 varints as multiformats and protobuf use them (at most 9 bytes: 63 bits).
#include <cstdint>
#include <string>
#include <string_view>

#include "ipfs/result.h"

namespace corvada::ipfs {

void appendVarint(std::string& out, std::uint64_t value);

// Reads one varint at the front of bytes and advances past it. Refuses truncation, more than
// 9 bytes and non-minimal encodings (a trailing zero byte), which would give one value two
// spellings and so two different CIDs for one block.
Result<std::uint64_t> readVarint(std::string_view& bytes);

}  // namespace corvada::ipfs
