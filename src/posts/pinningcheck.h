#pragma once
// Checking a pinning service's answer against the bytes that were uploaded, so that a faulty
// or hostile service cannot have a post registered (and paid for) under another address.
#include <string>
#include <string_view>

namespace corvada {

// The CID a pinning answer names: Pinata's "IpfsHash", else Kubo's "Hash". "" when the answer
// is no JSON object, names none, or names one of them more than once (the service that
// registers it might read another one).
std::string pinnedCidText(const std::string& answer);

// True when cidText is an address the pinning services give these bytes: the DAG of Kubo's
// default import (written as CIDv0 or as CIDv1, the same multihash) or the CIDv1 DAG with raw
// leaves.
bool isCidOfFile(const std::string& cidText, std::string_view bytes);

}  // namespace corvada
