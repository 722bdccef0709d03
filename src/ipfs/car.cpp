/*
 * Writes and reads CAR version 1 archives. An archive is a varint length and a dag-cbor header map
 * holding roots and version, followed by sections, each made of a varint length, a binary CID and
 * the block data. Only the small CBOR subset this header needs is handled by the helpers here.
 * readCar checks the header, then splits the rest into sections, bounding archive size, header
 * size, block count and block size by DagLimits before it trusts any length.
 */
#include "ipfs/car.h"

#include "ipfs/varint.h"

namespace corvada::ipfs {
namespace {

constexpr std::size_t kMaxHeaderBytes = 1024;
constexpr std::uint64_t kMaxRoots = 16;

// The major type sits in the top three bits. Values below 24 fit in the first byte, values below
// 256 take one more byte, and larger ones take two big-endian bytes. For example, text of length 5
// gives 0x65, and tag 42 gives 0xD8 0x2A.
void appendCborHead(std::string& out, int major, std::uint64_t value) {
    const auto m = static_cast<unsigned char>(major << 5);
    if (value < 24) {
        out += static_cast<char>(m | value);
    } else if (value < 0x100) {
        out += static_cast<char>(m | 24);
        out += static_cast<char>(value);
    } else {
        out += static_cast<char>(m | 25);  // CIDs and keys stay far below 64 KiB
        out += static_cast<char>(value >> 8);
        out += static_cast<char>(value & 0xFF);
    }
}

void appendCborText(std::string& out, std::string_view text) {
    appendCborHead(out, 3, text.size());
    out.append(text);
}

struct CborHead {
    int major = 0;
    std::uint64_t value = 0;
};

// Only definite-length items are read; dag-cbor allows nothing else.
Result<CborHead> readCborHead(std::string_view& bytes) {
    if (bytes.empty()) return fail("CAR header: truncated");
    const auto first = static_cast<unsigned char>(bytes[0]);
    bytes.remove_prefix(1);
    const int info = first & 31;
    CborHead head{first >> 5, 0};
    if (info < 24) {
        head.value = static_cast<std::uint64_t>(info);
        return head;
    }
    if (info > 27) return fail("CAR header: indefinite or reserved CBOR length");
    // Info 24 to 27 means 1, 2, 4 or 8 following bytes, read big-endian; 28 to 31 were refused
    // above.
    const std::size_t length = std::size_t{1} << (info - 24);
    if (bytes.size() < length) return fail("CAR header: truncated");
    for (std::size_t i = 0; i < length; ++i)
        head.value = head.value << 8 | static_cast<unsigned char>(bytes[i]);
    bytes.remove_prefix(length);
    return head;
}

Result<std::string_view> readCborString(std::string_view& bytes, int major) {
    auto head = readCborHead(bytes);
    if (!head) return fail(head.error());
    if (head->major != major) return fail("CAR header: unexpected CBOR item");
    // The declared length is checked against what remains before the substring is taken.
    if (head->value > bytes.size()) return fail("CAR header: truncated");
    std::string_view text = bytes.substr(0, head->value);
    bytes.remove_prefix(head->value);
    return text;
}

Result<std::vector<Cid>> readRoots(std::string_view& bytes) {
    auto array = readCborHead(bytes);
    if (!array) return fail(array.error());
    // At most kMaxRoots roots are read, which bounds the loop whatever count the bytes claim.
    if (array->major != 4 || array->value > kMaxRoots) return fail("CAR header: roots is not a short list");
    std::vector<Cid> roots;
    for (std::uint64_t i = 0; i < array->value; ++i) {
        auto tag = readCborHead(bytes);
        if (!tag) return fail(tag.error());
        if (tag->major != 6 || tag->value != 42) return fail("CAR header: a root is not a CID");
        auto link = readCborString(bytes, 2);
        if (!link) return fail(link.error());
        std::string_view cidBytes = *link;
        // A dag-cbor link is tag 42 over a byte string whose first byte is zero, followed by the
        // binary CID; that zero is dropped before parsing.
        if (cidBytes.empty() || cidBytes[0] != 0) return fail("CAR header: a root is not a CID");
        cidBytes.remove_prefix(1);
        auto cid = readCidBytes(cidBytes);
        if (!cid) return fail("CAR root: " + cid.error());
        // The CID must fill the whole byte string.
        if (!cidBytes.empty()) return fail("CAR root has trailing bytes");
        roots.push_back(std::move(cid).value());
    }
    return roots;
}

Result<std::vector<Cid>> readHeader(std::string_view header) {
    auto map = readCborHead(header);
    if (!map) return fail(map.error());
    // Exactly two entries, in either order; a repeated or unknown key falls to the failure branch
    // below.
    if (map->major != 5 || map->value != 2) return fail("CAR header is not {roots, version}");
    std::vector<Cid> roots;
    bool haveRoots = false, haveVersion = false;
    for (int i = 0; i < 2; ++i) {
        auto key = readCborString(header, 3);
        if (!key) return fail(key.error());
        if (*key == "version" && !haveVersion) {
            auto version = readCborHead(header);
            if (!version) return fail(version.error());
            if (version->major != 0 || version->value != 1) return fail("CAR version is not 1");
            haveVersion = true;
        } else if (*key == "roots" && !haveRoots) {
            auto read = readRoots(header);
            if (!read) return fail(read.error());
            roots = std::move(read).value();
            haveRoots = true;
        } else {
            return fail("CAR header is not {roots, version}");
        }
    }
    // The header frame must hold the map and nothing more.
    if (!header.empty()) return fail("CAR header has trailing bytes");
    return roots;
}

Result<std::string_view> readFrame(std::string_view& bytes, std::size_t maxBytes) {
    auto length = readVarint(bytes);
    if (!length) return fail("CAR: " + length.error());
    // The limit is checked before the remaining size, so a huge claimed length fails with the size
    // message.
    if (*length > maxBytes) return fail("CAR section larger than any block of a post");
    if (*length > bytes.size()) return fail("CAR is truncated");
    std::string_view frame = bytes.substr(0, *length);
    bytes.remove_prefix(*length);
    return frame;
}

}  // namespace

std::string writeCar(const Cid& root, const std::vector<Block>& blocks) {
    std::string header;
    appendCborHead(header, 5, 2);
    appendCborText(header, "roots");
    appendCborHead(header, 4, 1);
    appendCborHead(header, 6, 42);
    // The byte string's length counts the zero byte added before the CID bytes.
    appendCborHead(header, 2, root.bytes().size() + 1);
    header += '\0';
    header += root.bytes();
    appendCborText(header, "version");
    // Keys go roots then version, which is the dag-cbor key order (shorter key first), and
    // readHeader accepts this order.
    appendCborHead(header, 0, 1);

    std::string out;
    appendVarint(out, header.size());
    out += header;
    for (const Block& block : blocks) {
        const std::string cid = block.cid.bytes();
        // Each section length covers the CID and the block data together.
        appendVarint(out, cid.size() + block.data.size());
        out += cid;
        out += block.data;
    }
    return out;
}

Result<CarContent> readCar(std::string_view bytes, const DagLimits& limits) {
    if (bytes.size() > limits.maxCarBytes) return fail("CAR larger than any post can be");
    auto header = readFrame(bytes, kMaxHeaderBytes);
    if (!header) return fail(header.error());
    auto roots = readHeader(*header);
    if (!roots) return fail(roots.error());
    CarContent car{std::move(roots).value(), {}};
    while (!bytes.empty()) {
        // Checked before reading each section, so at most maxBlocks sections are kept.
        if (car.sections.size() == limits.maxBlocks) return fail("CAR holds more blocks than any post");
        // The frame may exceed maxBlockBytes by 64 to make room for the CID; the data alone is
        // held to maxBlockBytes once the CID is read off.
        auto frame = readFrame(bytes, limits.maxBlockBytes + 64);
        if (!frame) return fail(frame.error());
        std::string_view section = *frame;
        auto cid = readCidBytes(section);
        if (!cid) return fail("CAR section: " + cid.error());
        if (section.size() > limits.maxBlockBytes) return fail("CAR block larger than any block of a post");
        car.sections.push_back(CarSection{std::move(cid).value(), section});
    }
    return car;
}

bool looksLikeCar(std::string_view bytes) {
    auto header = readFrame(bytes, kMaxHeaderBytes);
    // Only the header is parsed; the sections are not looked at.
    return header && readHeader(*header).ok();
}

}  // namespace corvada::ipfs
