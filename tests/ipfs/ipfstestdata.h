#pragma once
#include <string>

namespace corvada::ipfs::test {

// Byte i is i mod 251: the pattern make_cid_vectors.mjs hashes.
std::string patternBytes(std::size_t size);

}  // namespace corvada::ipfs::test
