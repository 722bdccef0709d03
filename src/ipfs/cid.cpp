/*
 * Converts CIDs between their struct, binary and text forms and checks blocks against them.
 * parseCid chooses a decoder from the first characters of the text and passes the binary to
 * readCidBytes. It then requires that nothing trails and that the text form agrees with the
 * decoded version. CAR sections and dag-pb links also read their binary CIDs through readCidBytes.
 */
#include "ipfs/cid.h"

#include "ipfs/multibase.h"
#include "ipfs/multihash.h"
#include "ipfs/varint.h"

namespace corvada::ipfs {
namespace {

// Only CIDv1 passes through here; a CIDv0 is dag-pb by definition, so its codec is never checked.
Result<Cid> checkedCodec(Cid cid) {
    if (cid.codec != kRawCodec && cid.codec != kDagPbCodec)
        return fail("CID codec is neither raw nor dag-pb: not a file this client can check");
    return cid;
}

}  // namespace

std::string Cid::bytes() const {
    if (version == 0) return sha256Multihash(digest);
    std::string out;
    appendVarint(out, 1);
    appendVarint(out, codec);
    out += sha256Multihash(digest);
    return out;
}

std::string Cid::text() const {
    if (version == 0) return base58btcEncode(bytes());
    // The "b" is the multibase prefix for lower-case base32; CIDv0 text carries no prefix.
    return "b" + base32LowerEncode(bytes());
}

Cid cidOfBlock(int version, std::uint64_t codec, std::string_view block) {
    // A CIDv0 can only name a dag-pb block, so for version 0 the codec argument is ignored.
    return Cid{version, version == 0 ? kDagPbCodec : codec, sha256(block)};
}

// Only the digest is compared; version and codec play no part.
bool blockMatches(const Cid& cid, std::string_view block) { return sha256(block) == cid.digest; }

Result<Cid> readCidBytes(std::string_view& bytes) {
    // A view that starts with the sha2-256 multihash header is read as a bare CIDv0, and anything
    // else must start with a version varint. On success the view is advanced past the CID.
    if (bytes.size() >= 2 && bytes[0] == 0x12 && bytes[1] == 0x20) {
        auto digest = readSha256Multihash(bytes);
        if (!digest) return fail(digest.error());
        return Cid{0, kDagPbCodec, std::move(digest).value()};
    }
    auto version = readVarint(bytes);
    if (!version) return fail("CID: " + version.error());
    if (*version != 1) return fail("CID version " + std::to_string(*version) + " is not known");
    auto codec = readVarint(bytes);
    if (!codec) return fail("CID: " + codec.error());
    auto digest = readSha256Multihash(bytes);
    if (!digest) return fail(digest.error());
    return checkedCodec(Cid{1, *codec, std::move(digest).value()});
}

Result<Cid> parseCid(std::string_view text) {
    if (text.empty()) return fail("empty CID");
    Result<std::string> binary = fail("");
    // Only the exact 46-character "Qm" form is taken as an unprefixed CIDv0; other text needs a
    // multibase prefix, which is stripped before decoding.
    if (text.size() == 46 && text.substr(0, 2) == "Qm") {
        binary = base58btcDecode(text);
    } else if (text[0] == 'b') {
        binary = base32LowerDecode(text.substr(1));
    } else if (text[0] == 'z') {
        binary = base58btcDecode(text.substr(1));
    } else {
        return fail("CID text in an unknown form");
    }
    if (!binary) return fail("CID: " + binary.error());
    std::string_view view = binary.value();
    const bool v0Text = text[0] == 'Q';
    auto cid = readCidBytes(view);
    if (!cid) return cid;
    if (!view.empty()) return fail("CID has trailing bytes");
    // Rejects, for example, "z" text whose bytes are a bare multihash, or "Qm" text that decodes
    // to a CIDv1.
    if (v0Text != (cid->version == 0)) return fail("CID version does not match its text form");
    return cid;
}

}  // namespace corvada::ipfs
