#pragma once
// Digests and random texts the service hands out or compares.
#include <string>

namespace corvada::service {

// Lower-case hexadecimal MD5 of bytes: every check value the client and the service share.
std::string md5Hex(const std::string& bytes);

// Constant-time comparison of two check values, so a guessing caller learns nothing from timing.
bool sameCheckValue(const std::string& a, const std::string& b);

// Lower-case hexadecimal text of byteCount random bytes from the system's secure generator.
std::string randomHex(int byteCount);

// A new Quib code: "QB" followed by 20 characters from an alphabet without look-alike letters.
std::string newQuibCode();

}  // namespace corvada::service
