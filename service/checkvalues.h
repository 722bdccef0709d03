#pragma once
// Digests and random texts the service hands out or compares.
#include <string>

#include "protocol/md5.h"

namespace corvada::service {

using protocol::md5Hex;

// Constant-time comparison of two check values, so a guessing caller learns nothing from timing.
// An empty value never matches: no check value is empty.
bool sameCheckValue(const std::string& a, const std::string& b);

// Lower-case hexadecimal text of byteCount random bytes from the system's secure generator.
std::string randomHex(int byteCount);

// A new Quib code: "QB" followed by 20 characters from an alphabet without look-alike letters.
std::string newQuibCode();

}  // namespace corvada::service
