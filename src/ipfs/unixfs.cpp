/*
 * Encodes and decodes UnixFS Data messages. decodeUnixFs reads keys in a loop and dispatches on
 * the wire type: varint fields 1, 3 and 4, and length-delimited fields 2 and 4. Fields 7 and 8 are
 * skipped and any other field is refused. Block sizes may come one per field or packed into a
 * single bytes field, and both forms add to one list capped at maxBlockSizes. The returned data
 * view points into the input bytes, so those bytes must outlive the result.
 */
#include "ipfs/unixfs.h"

#include "ipfs/protobuf.h"
#include "ipfs/varint.h"

namespace corvada::ipfs {
namespace {

// Appends the varints of a packed payload to sizes, which may already hold entries from earlier
// fields; the cap counts all of them.
Result<bool> readPackedSizes(std::string_view packed, std::vector<std::uint64_t>& sizes,
                             std::size_t maxSizes) {
    while (!packed.empty()) {
        // The cap is checked before each push, so exactly maxSizes entries are allowed; with
        // maxSizes 0, any non-empty payload fails.
        if (sizes.size() == maxSizes) return fail("UnixFS node lists too many block sizes");
        auto size = readVarint(packed);
        if (!size) return fail("UnixFS block size: " + size.error());
        sizes.push_back(*size);
    }
    return true;
}

}  // namespace

std::string encodeUnixFs(const UnixFsData& data) {
    std::string out;
    // The type is always written, data and fileSize only when set, and block sizes as one unpacked
    // field each.
    protobuf::appendVarintField(out, 1, static_cast<std::uint64_t>(data.type));
    if (data.data) protobuf::appendBytesField(out, 2, *data.data);
    if (data.fileSize) protobuf::appendVarintField(out, 3, *data.fileSize);
    for (std::uint64_t size : data.blockSizes) protobuf::appendVarintField(out, 4, size);
    return out;
}

Result<UnixFsData> decodeUnixFs(std::string_view bytes, std::size_t maxBlockSizes) {
    UnixFsData out;
    bool haveType = false;
    while (!bytes.empty()) {
        auto key = protobuf::readKey(bytes);
        if (!key) return fail("UnixFS: " + key.error());
        if (key->wireType == protobuf::kVarint) {
            auto value = readVarint(bytes);
            if (!value) return fail("UnixFS: " + value.error());
            if (key->field == 1) {
                // Any value is cast unchecked; types other than File and Raw are refused after the
                // loop. A repeated field 1 keeps the last value.
                out.type = static_cast<UnixFsType>(*value);
                haveType = true;
            } else if (key->field == 3) {
                out.fileSize = *value;
            } else if (key->field == 4) {
                if (out.blockSizes.size() == maxBlockSizes)
                    return fail("UnixFS node lists too many block sizes");
                out.blockSizes.push_back(*value);
            } else if (key->field != 7) {
                return fail("UnixFS node holds an unexpected field");
            }
            continue;
        }
        auto payload = protobuf::readBytes(bytes);
        if (!payload) return fail("UnixFS: " + payload.error());
        if (key->field == 2) {
            // A repeated field 2 replaces the earlier one, and the view points into bytes.
            out.data = *payload;
        } else if (key->field == 4) {
            auto packed = readPackedSizes(*payload, out.blockSizes, maxBlockSizes);
            if (!packed) return fail(packed.error());
        } else if (key->field != 8) {
            return fail("UnixFS node holds an unexpected field");
        }
    }
    // A missing type is refused even though the struct's default is File.
    if (!haveType) return fail("UnixFS node without a type");
    if (out.type != UnixFsType::File && out.type != UnixFsType::Raw)
        return fail("the CID names a directory, symlink or other UnixFS node, not a file");
    return out;
}

}  // namespace corvada::ipfs
