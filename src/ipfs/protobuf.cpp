/*
 * Writes and reads the two protobuf wire forms these nodes use. Each reader consumes what it
 * parsed from a view held by reference, so a caller chains them over one buffer: readKey first,
 * then readVarint or readBytes depending on the wire type.
 */
#include "ipfs/protobuf.h"

#include "ipfs/varint.h"

namespace corvada::ipfs::protobuf {

void appendVarintField(std::string& out, int field, std::uint64_t value) {
    // The key is the field number shifted left three bits, with the wire type in the low three
    // bits; field 2 as bytes gives 0x12.
    appendVarint(out, static_cast<std::uint64_t>(field) << 3 | kVarint);
    appendVarint(out, value);
}

void appendBytesField(std::string& out, int field, std::string_view bytes) {
    appendVarint(out, static_cast<std::uint64_t>(field) << 3 | kBytes);
    appendVarint(out, bytes.size());
    out.append(bytes);
}

Result<FieldKey> readKey(std::string_view& bytes) {
    auto key = readVarint(bytes);
    if (!key) return fail(key.error());
    const int wireType = static_cast<int>(*key & 7);
    const std::uint64_t field = *key >> 3;
    // Field 0 does not exist in protobuf.
    if (field == 0 || field > 15) return fail("unexpected protobuf field number");
    if (wireType != kVarint && wireType != kBytes) return fail("unexpected protobuf wire type");
    return FieldKey{static_cast<int>(field), wireType};
}

Result<std::string_view> readBytes(std::string_view& bytes) {
    auto length = readVarint(bytes);
    if (!length) return fail(length.error());
    // The length is compared with what remains before substr, so a huge length cannot reach past
    // the block.
    if (*length > bytes.size()) return fail("protobuf field runs past the end of the block");
    std::string_view payload = bytes.substr(0, *length);
    bytes.remove_prefix(*length);
    return payload;
}

}  // namespace corvada::ipfs::protobuf
