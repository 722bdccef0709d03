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

// True when cidText, in any base the client reads, is an address "ipfs add" gives these bytes
// with its fixed-size chunker (ipfs::isFileOfCid): the one a download can check from the file.
bool isCidOfFile(const std::string& cidText, std::string_view bytes);

// answer with the CID written there (as pinnedCidText read it) replaced by cidText, all else
// as it was; a new answer naming only cidText when it cannot be found there as written.
std::string withCidText(const std::string& answer, const std::string& written, const std::string& cidText);

}  // namespace corvada
