#pragma once
// Content ids of the IPFS stand-ins: CIDv1, raw codec, SHA-256 multihash, written in
// lower-case base32 with the multibase prefix "b" ("bafkrei..."). Identical bytes give
// identical ids, as on IPFS.
#include <string>

namespace corvada::service {

std::string rawCid(const std::string& bytes);

// True for text of exactly the form rawCid produces (does not say the content exists).
bool looksLikeRawCid(const std::string& text);

}  // namespace corvada::service
