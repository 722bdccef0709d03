#pragma once
// The two text forms of CIDs: base58btc (CIDv0, and CIDv1 with prefix "z") and lower-case
// base32 without padding (CIDv1 with prefix "b").
#include <string>
#include <string_view>

#include "ipfs/result.h"

namespace corvada::ipfs {

std::string base58btcEncode(std::string_view bytes);
Result<std::string> base58btcDecode(std::string_view text);

std::string base32LowerEncode(std::string_view bytes);
// Lower-case only, no padding; leftover bits must be zero so every value has one spelling.
Result<std::string> base32LowerDecode(std::string_view text);

}  // namespace corvada::ipfs
