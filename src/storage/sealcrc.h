#pragma once
#include <cstddef>
#include <cstdint>

namespace corvada {

// CRC-32 as ZIP and zlib's crc32() compute it (crc is the value so far, 0 to start). Uses
// carry-less multiplication where the processor has it: checking an unsealed document is
// then a small part of opening it.
std::uint32_t crc32Of(std::uint32_t crc, const unsigned char* data, std::size_t n);

}  // namespace corvada
