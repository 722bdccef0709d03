/*
 * Unsigned LEB128: seven bits per byte, lowest group first, with the high bit set on every byte
 * except the last.
 */
#include "ipfs/varint.h"

namespace corvada::ipfs {

void appendVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        // 300 is written as 0xAC 0x02.
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

Result<std::uint64_t> readVarint(std::string_view& bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (i >= bytes.size()) return fail("truncated varint");
        const auto byte = static_cast<unsigned char>(bytes[i]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            // A final zero after the first byte adds no bits; 0x81 0x00 would spell 1, which 0x01
            // already does.
            if (byte == 0 && i > 0) return fail("varint not minimally encoded");
            bytes.remove_prefix(i + 1);
            return value;
        }
    }
    return fail("varint longer than 9 bytes");
}

}  // namespace corvada::ipfs
