#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace corvada {

// The ZIP container inside a sealed file.

// Builds an archive with one member `name` holding `data`: deflated (raw, level 6) when data is
// not empty, stored when empty; MS-DOS time stamp of `when` in local time; made by version 2.0
// for MS-DOS, external attributes 0x20 (archive); no data descriptor. Throws corvada::Error for
// data too large for a 32-bit archive or when compression fails.
std::string buildSingleMemberZip(const std::string& name, const std::string& data, std::time_t when);

enum class ZipRead { Ok, NoMember, Unreadable };

// Opens any standard single-disk archive held in memory and extracts member `name`, which must
// be stored or deflated and pass its CRC-32 check. Other members are not read. Archives laid
// out as buildSingleMemberZip writes them take readOwnLayoutMember; all others, and any it
// turns down, go to readAnyZipMember.
ZipRead readZipMember(const std::string& archive, const std::string& name, std::string* data);

// Reads an archive holding exactly the three records buildSingleMemberZip writes for member
// `name` (stored or deflated, no data descriptor, no extra fields or comments, the attributes
// buildSingleMemberZip writes), with every field of each record checked against the others, the
// values we write and the archive length, the member inflated
// to exactly its recorded size and its CRC-32 checked. Returns false and leaves *data alone for
// anything else.
bool readOwnLayoutMember(const std::string& archive, const std::string& name, std::string* data);

// The general reader (libzip) on its own.
ZipRead readAnyZipMember(const std::string& archive, const std::string& name, std::string* data);

// The largest member sealed or read. Posts are at most 500,000 bytes and secrets a few dozen;
// a damaged or hostile archive may claim any size, and nothing that large is ever allocated.
inline constexpr std::uint64_t kMaxMemberSize = std::uint64_t(32) << 20;

// Whether a member that claims size bytes can come from compressedSize bytes of data: stored
// data is its own size, and a deflate stream grows at most 1032-fold (two bits for each
// 258-byte match). Both readers turn down anything else before allocating for it.
bool plausibleMemberSize(std::uint16_t method, std::uint64_t size, std::uint64_t compressedSize);

}  // namespace corvada
