#pragma once
// The few protobuf wire rules dag-pb and UnixFS need: varint fields and length-delimited fields.
#include <cstdint>
#include <string>
#include <string_view>

#include "ipfs/result.h"

namespace corvada::ipfs::protobuf {

inline constexpr int kVarint = 0;
inline constexpr int kBytes = 2;

void appendVarintField(std::string& out, int field, std::uint64_t value);
void appendBytesField(std::string& out, int field, std::string_view bytes);

struct FieldKey {
    int field = 0;
    int wireType = 0;
};

// Reads a field key; refuses field numbers above 15 (none of ours) and wire types other than
// varint and length-delimited.
Result<FieldKey> readKey(std::string_view& bytes);
// Reads the payload of a length-delimited field.
Result<std::string_view> readBytes(std::string_view& bytes);

}  // namespace corvada::ipfs::protobuf
