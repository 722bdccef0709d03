#pragma once
// Content ids of the IPFS stand-ins, as Kubo's "ipfs add" makes them: a UnixFS file DAG with
// CIDv0 ("Qm...") by default, or CIDv1 with raw leaves ("bafkrei..." for a one-chunk file,
// "bafybei..." above). Identical bytes give identical ids, as on IPFS.
#include <string>

namespace corvada::service {

std::string fileCid(const std::string& bytes, int cidVersion = 0);

// True for text that names sha2-256 content in a form the stand-ins make (does not say the
// content exists).
bool looksLikeCid(const std::string& text);

// The canonical text of a CID written in any base the client reads (base58btc "Qm..." or
// "z...", base32 "b..."): "Qm..." for CIDv0, lower-case base32 "b..." for CIDv1; "" when
// text is no CID.
std::string canonicalCid(const std::string& text);

// The same dag-pb content's CID in the other version ("Qm..." <-> "bafy..."), or "" when there
// is none (raw blocks have no CIDv0) or text is no CID.
std::string otherCidVersion(const std::string& text);

}  // namespace corvada::service
