#include "storage/sealarchive.h"

#include <memory>

#include <zip.h>
#include <zlib.h>

#include "storage/error.h"

namespace corvada {

namespace {

constexpr std::uint16_t kVersion20 = 20;          // 2.0: deflate
constexpr std::uint16_t kMadeByDos20 = 20;        // host 0 (MS-DOS) in the high byte
constexpr std::uint32_t kAttrArchive = 0x20;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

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

DosStamp dosStampOf(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};  // 1980-01-01
    DosStamp s;
    s.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    s.date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    return s;
}

std::string rawDeflate(const std::string& data) {
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error("Compression failed");
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw Error("Compression failed");
    return out;
}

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

}  // namespace

std::string buildSingleMemberZip(const std::string& name, const std::string& data, std::time_t when) {
    if (data.size() > 0xfffffffful || name.size() > 0xffff)
        throw Error("The file is too large to seal");
    const std::string body = data.empty() ? std::string() : rawDeflate(data);
    if (body.size() > 0xfffffffful) throw Error("The file is too large to seal");
    const MemberFields m{data.empty() ? kMethodStored : kMethodDeflated, dosStampOf(when),
                         static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0),
                                                            reinterpret_cast<const Bytef*>(data.data()),
                                                            data.size())),
                         static_cast<std::uint32_t>(body.size()),
                         static_cast<std::uint32_t>(data.size())};
    std::string zip;
    zip.reserve(30 + 46 + 22 + 2 * name.size() + body.size());
    put32(zip, 0x04034b50);
    putCommonFields(zip, m, name);
    zip += name;
    zip += body;
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, kMadeByDos20);
    putCommonFields(zip, m, name);
    put16(zip, 0);  // comment length
    put16(zip, 0);  // disk number start
    put16(zip, 0);  // internal attributes
    put32(zip, kAttrArchive);
    put32(zip, 0);  // offset of the local header
    zip += name;
    const std::uint32_t centralSize = static_cast<std::uint32_t>(zip.size()) - centralOffset;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, centralSize);
    put32(zip, centralOffset);
    put16(zip, 0);  // comment length
    return zip;
}

ZipRead readZipMember(const std::string& archive, const std::string& name, std::string* data) {
    // libzip takes zero bytes for a new, empty archive; here they are no archive at all.
    if (archive.empty()) return ZipRead::Unreadable;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_error_fini(&error);
    if (!source) return ZipRead::Unreadable;
    zip_error_init(&error);
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!za) {
        zip_source_free(source);
        return ZipRead::Unreadable;
    }
    std::unique_ptr<zip_t, decltype(&zip_discard)> archiveGuard(za, &zip_discard);

    const zip_int64_t index = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) return ZipRead::NoMember;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0) return ZipRead::Unreadable;
    const bool methodOk = (st.valid & ZIP_STAT_COMP_METHOD) &&
                          (st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE);
    const bool plain = !(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE;
    if (!methodOk || !plain || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxMemberSize)
        return ZipRead::Unreadable;

    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0), &zip_fclose);
    if (!file) return ZipRead::Unreadable;
    std::string out(static_cast<size_t>(st.size), '\0');
    zip_uint64_t got = 0;
    // Read one byte past the declared size so the CRC check at the end of the data runs.
    char probe = 0;
    while (got < st.size) {
        const zip_int64_t n = zip_fread(file.get(), out.data() + got, st.size - got);
        if (n <= 0) return ZipRead::Unreadable;
        got += static_cast<zip_uint64_t>(n);
    }
    if (zip_fread(file.get(), &probe, 1) != 0) return ZipRead::Unreadable;
    *data = std::move(out);
    return ZipRead::Ok;
}

}  // namespace corvada
