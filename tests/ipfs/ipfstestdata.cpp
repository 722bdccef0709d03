/*
 * Builds repeatable test input in which byte i equals i mod 251.
 */
#include "ipfstestdata.h"

namespace corvada::ipfs::test {

std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

}  // namespace corvada::ipfs::test
