/*
 * Thin wrappers over the ipfs library's CID parsing and building; they give CIDs back as their
 * canonical text, or "" when the text does not parse.
 */
#include "service/cid.h"

#include "ipfs/dagbuilder.h"

namespace corvada::service {

std::string fileCid(const std::string& bytes, int cidVersion) {
    return ipfs::fileCid(bytes, cidVersion).text();
}

bool looksLikeCid(const std::string& text) {
    auto cid = ipfs::parseCid(text);
    return cid && cid->text() == text;  // one spelling per CID: base58 v0 or base32 v1
}

std::string canonicalCid(const std::string& text) {
    auto cid = ipfs::parseCid(text);
    return cid ? cid->text() : "";
}

std::string otherCidVersion(const std::string& text) {
    auto cid = ipfs::parseCid(text);
    if (!cid || cid->codec != ipfs::kDagPbCodec) return "";
    ipfs::Cid other = cid.value();
    // Only the version flips; the dag-pb codec and the hash stay, so both texts name the same
    // content.
    other.version = other.version == 0 ? 1 : 0;
    return other.text();
}

}  // namespace corvada::service
