/*
 * Builds and reads the single-member ZIP archive that holds a sealed file's data.
 * buildSingleMemberZip writes one local header, the name and the body, one central directory entry
 * and the end record, all in little-endian. readZipMember first tries readOwnLayoutMember, a
 * fixed-offset parser that accepts only archives laid out exactly as the builder writes them.
 * Anything it turns down goes to readAnyZipMember, which uses libzip. Both readers check the
 * claimed sizes with plausibleMemberSize before allocating, and verify the CRC-32 of what they
 * extract.
 */
#include "storage/sealarchive.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <zip.h>
#include <zlib.h>

#include "storage/error.h"
#include "storage/sealcrc.h"

namespace corvada {

namespace {

constexpr std::uint16_t kVersion20 = 20;          // 2.0: deflate
constexpr std::uint16_t kMadeByDos20 = 20;        // host 0 (MS-DOS) in the high byte
constexpr std::uint32_t kAttrArchive = 0x20;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// Little-endian, as ZIP requires: 0x1234 becomes the bytes 0x34, 0x12.
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

struct DosStamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// Seconds are stored halved, so odd seconds are lost: 13:45:30 gives (13 << 11) | (45 << 5) | 15 =
// 28079.
DosStamp dosStampOf(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};  // 1980-01-01
    DosStamp s;
    s.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    s.date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    return s;
}

// The negative window bits give a raw deflate stream with no zlib header or trailer, which is what
// ZIP stores.
std::string rawDeflate(const std::string& data) {
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error("Compression failed");
    // deflateBound sizes the buffer so that one Z_FINISH call can finish; too small a buffer would
    // leave rc short of Z_STREAM_END.
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // total_out is read before deflateEnd releases the stream.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw Error("Compression failed");
    return out;
}

// The values written identically into the local header and the central entry.
struct MemberFields {
    std::uint16_t method;
    DosStamp stamp;
    std::uint32_t crc;
    std::uint32_t compressedSize;
    std::uint32_t size;
};

// The fields local and central headers share, from "version needed" to the name length.
void putCommonFields(std::string& out, const MemberFields& m, const std::string& name) {
    put16(out, kVersion20);
    put16(out, 0);  // flags: no encryption, no data descriptor, name not marked UTF-8
    put16(out, m.method);
    put16(out, m.stamp.time);
    put16(out, m.stamp.date);
    put32(out, m.crc);
    put32(out, m.compressedSize);
    put32(out, m.size);
    put16(out, static_cast<std::uint16_t>(name.size()));
    put16(out, 0);  // extra field length
}

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr size_t kLocalSize = 30;
constexpr size_t kCentralSize = 46;
constexpr size_t kEndSize = 22;
// 26 is the local header size minus its 4-byte signature; the central entry holds the same bytes
// after its signature and "made by" field, hence c + 6 against a + 4.
constexpr size_t kSharedFieldsSize = 26;  // "version needed" to the extra field length

std::uint16_t get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const unsigned char* p) {
    return get16(p) | (std::uint32_t(get16(p + 2)) << 16);
}

struct LocalHeader {
    std::uint32_t signature;
    std::uint16_t versionNeeded;
    std::uint16_t flags;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t compressedSize;
    std::uint32_t size;
    std::uint16_t nameLength;
    std::uint16_t extraLength;
};

// Offsets 10 to 13 (time and date) are not read here; they are checked only by comparing the
// shared fields with the central entry.
LocalHeader readLocalHeader(const unsigned char* p) {
    return {get32(p),      get16(p + 4),  get16(p + 6),  get16(p + 8), get32(p + 14),
            get32(p + 18), get32(p + 22), get16(p + 26), get16(p + 28)};
}

// Inflates a raw deflate stream that must fill `out` exactly and end exactly at its last byte.
bool inflateExactly(const unsigned char* in, std::uint32_t inSize, unsigned char* out,
                    std::uint32_t outSize) {
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = inSize;
    zs.next_out = out;
    zs.avail_out = outSize;
    const int rc = inflate(&zs, Z_FINISH);
    // Fails on trailing input, short output, or a stream that has not ended.
    const bool exact = rc == Z_STREAM_END && zs.avail_in == 0 && zs.avail_out == 0;
    inflateEnd(&zs);
    return exact;
}

}  // namespace

std::string buildSingleMemberZip(const std::string& name, const std::string& data, std::time_t when) {
    // The name length must fit the 16-bit field.
    if (data.size() > kMaxMemberSize || name.size() > 0xffff)
        throw Error("The file is too large to seal");
    // Empty data is stored with no body rather than deflated, since deflate would still emit bytes
    // for it.
    const std::string body = data.empty() ? std::string() : rawDeflate(data);
    if (body.size() > 0xfffffffful) throw Error("The file is too large to seal");
    const MemberFields m{data.empty() ? kMethodStored : kMethodDeflated, dosStampOf(when),
                         crc32Of(0, reinterpret_cast<const unsigned char*>(data.data()), data.size()),
                         static_cast<std::uint32_t>(body.size()),
                         static_cast<std::uint32_t>(data.size())};
    std::string zip;
    zip.reserve(30 + 46 + 22 + 2 * name.size() + body.size());
    put32(zip, 0x04034b50);
    putCommonFields(zip, m, name);
    zip += name;
    zip += body;
    // Example: an 11-byte name and a 100-byte body put the central entry at 30 + 11 + 100 = 141.
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, kMadeByDos20);
    putCommonFields(zip, m, name);
    put16(zip, 0);  // comment length
    put16(zip, 0);  // disk number start
    put16(zip, 0);  // internal attributes
    put32(zip, kAttrArchive);
    // The local header starts the archive.
    put32(zip, 0);  // offset of the local header
    zip += name;
    // 46 plus the name; with an 11-byte name that is 57, and the archive ends at 141 + 57 + 22 =
    // 220.
    const std::uint32_t centralSize = static_cast<std::uint32_t>(zip.size()) - centralOffset;
    put32(zip, 0x06054b50);
    // Disk numbers 0 and 0, then one entry on this disk and one in all.
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, centralSize);
    put32(zip, centralOffset);
    put16(zip, 0);  // comment length
    return zip;
}

// Example: 10 deflated bytes may claim at most 10,320 bytes. A stored member must claim exactly
// its compressed size, and any other method is refused.
bool plausibleMemberSize(std::uint16_t method, std::uint64_t size, std::uint64_t compressedSize) {
    if (size > kMaxMemberSize) return false;
    if (method == kMethodStored) return size == compressedSize;
    if (method == kMethodDeflated) return size <= compressedSize * 1032;
    return false;
}

bool readOwnLayoutMember(const std::string& archive, const std::string& name, std::string* data) {
    const auto* a = reinterpret_cast<const unsigned char*>(archive.data());
    const size_t n = archive.size();
    const size_t nameLen = name.size();
    // Guarantees that the 30-byte local header and the name can be read before any field is
    // trusted.
    if (n < kLocalSize + kCentralSize + kEndSize + 2 * nameLen) return false;

    const LocalHeader local = readLocalHeader(a);
    if (local.signature != kLocalSignature || local.versionNeeded > kVersion20 || local.flags != 0 ||
        (local.method != kMethodStored && local.method != kMethodDeflated) ||
        local.nameLength != nameLen || local.extraLength != 0 ||
        std::memcmp(a + kLocalSize, name.data(), nameLen) != 0)
        return false;
    const size_t dataAt = kLocalSize + nameLen;
    const size_t centralAt = dataAt + local.compressedSize;
    // The exact length leaves no bytes before, between or after the three records, and keeps
    // dataAt + compressedSize inside the archive.
    if (centralAt + kCentralSize + nameLen + kEndSize != n) return false;

    // The central entry repeats the local fields from "version needed" to the extra length, and
    // its own fields hold what we write. Anything else (another host's attributes, bytes that
    // the general reader takes for a Zip64 locator) is left to the general reader.
    const unsigned char* c = a + centralAt;
    // From c + 32: comment length, disk start, internal attributes, external attributes, and local
    // header offset.
    if (get32(c) != kCentralSignature || get16(c + 4) != kMadeByDos20 ||
        std::memcmp(c + 6, a + 4, kSharedFieldsSize) != 0 || get16(c + 32) != 0 || get16(c + 34) != 0 ||
        get16(c + 36) != 0 || get32(c + 38) != kAttrArchive || get32(c + 42) != 0 ||
        std::memcmp(c + kCentralSize, name.data(), nameLen) != 0)
        return false;

    const unsigned char* e = c + kCentralSize + nameLen;
    // The end record must give the central size and offset that this layout implies.
    if (get32(e) != kEndSignature || get16(e + 4) != 0 || get16(e + 6) != 0 || get16(e + 8) != 1 ||
        get16(e + 10) != 1 || get32(e + 12) != kCentralSize + nameLen || get32(e + 16) != centralAt ||
        get16(e + 20) != 0)
        return false;

    // Checked before the allocation of local.size bytes.
    if (!plausibleMemberSize(local.method, local.size, local.compressedSize)) return false;
    std::string out(local.size, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (local.method == kMethodStored)
        std::memcpy(o, a + dataAt, local.size);
    else if (!inflateExactly(a + dataAt, local.compressedSize, o, local.size))
        return false;
    // *data is assigned only after every check has passed.
    if (crc32Of(0, o, local.size) != local.crc) return false;
    *data = std::move(out);
    return true;
}

// An archive that looks like the builder's but fails a check still gets a second reading from
// libzip.
ZipRead readZipMember(const std::string& archive, const std::string& name, std::string* data) {
    if (readOwnLayoutMember(archive, name, data)) return ZipRead::Ok;
    return readAnyZipMember(archive, name, data);
}

ZipRead readAnyZipMember(const std::string& archive, const std::string& name, std::string* data) {
    // libzip takes zero bytes for a new, empty archive; here they are no archive at all.
    if (archive.empty()) return ZipRead::Unreadable;
    zip_error_t error;
    zip_error_init(&error);
    // The final 0 tells libzip not to free the buffer, so archive must outlive the source.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    // Error details are dropped; every failure to open becomes Unreadable.
    zip_error_fini(&error);
    if (!source) return ZipRead::Unreadable;
    zip_error_init(&error);
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!za) {
        // A source whose open failed stays with the caller and is freed here; after a successful
        // open, zip_discard frees it.
        zip_source_free(source);
        return ZipRead::Unreadable;
    }
    std::unique_ptr<zip_t, decltype(&zip_discard)> archiveGuard(za, &zip_discard);

    // ZIP_FL_ENC_RAW compares the name byte for byte, as stored.
    const zip_int64_t index = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) return ZipRead::NoMember;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0) return ZipRead::Unreadable;
    const bool methodOk = (st.valid & ZIP_STAT_COMP_METHOD) &&
                          (st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE);
    const bool plain = !(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE;
    // A compressed size larger than the whole archive cannot be real.
    const bool sized = (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE) &&
                       st.comp_size <= archive.size();
    if (!methodOk || !plain || !sized ||
        !plausibleMemberSize(static_cast<std::uint16_t>(st.comp_method), st.size, st.comp_size))
        return ZipRead::Unreadable;

    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0), &zip_fclose);
    if (!file) return ZipRead::Unreadable;
    // The buffer grows as data really arrives, not to what the directory claims.
    std::string out;
    // Reads in pieces of at most 64 KiB. A zero or failed read before the declared size is reached
    // means the data is short.
    while (out.size() < st.size) {
        const size_t at = out.size();
        const size_t want = static_cast<size_t>(std::min<zip_uint64_t>(st.size - at, 1 << 16));
        out.resize(at + want);
        const zip_int64_t n = zip_fread(file.get(), out.data() + at, want);
        if (n <= 0) return ZipRead::Unreadable;
        out.resize(at + static_cast<size_t>(n));
    }
    // Read one byte past the declared size so the CRC check at the end of the data runs.
    char probe = 0;
    // A positive result means there are more bytes than declared; a negative one means libzip's
    // end-of-data check failed.
    if (zip_fread(file.get(), &probe, 1) != 0) return ZipRead::Unreadable;
    *data = std::move(out);
    return ZipRead::Ok;
}

}  // namespace corvada
