#include "storage/sealcrc.h"

#include <cstring>

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVADA_CRC_CLMUL 1
#endif

namespace corvada {

namespace {

std::uint32_t crc32Table(std::uint32_t crc, const unsigned char* data, std::size_t n) {
    // zlib takes its length as z_size_t, which is size_t on every platform we build for.
    return static_cast<std::uint32_t>(crc32_z(crc, data, n));
}

#ifdef CORVADA_CRC_CLMUL

// Folding: a 128-bit block B standing D bits ahead of the data that follows it contributes
// B * x^D, which is congruent modulo the CRC polynomial to hi64(B) * (x^(D+63) mod P) +
// lo64(B) * (x^(D-1) mod P) in the bit-reflected order the CRC uses (the extra factor x of a
// reflected carry-less product is why the exponents are one short). Each constant is the
// 32-bit remainder, bit-reversed, in the upper half of its 64-bit lane.
constexpr std::uint64_t kFold512Hi = 0x653d982200000000ull;  // x^575 mod P
constexpr std::uint64_t kFold512Lo = 0xcad38e8f00000000ull;  // x^511 mod P
constexpr std::uint64_t kFold128Hi = 0x65673b4600000000ull;  // x^191 mod P
constexpr std::uint64_t kFold128Lo = 0x9ba54c6f00000000ull;  // x^127 mod P

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i block, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, k, 0x00), _mm_clmulepi64_si128(block, k, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// For n >= 64. Folds the data down to one 128-bit block congruent to it (the starting value
// XORed into the first four bytes, as the register would be), then lets the table code finish
// that block and the last few bytes: both give the same register, so the same CRC.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t crc32Clmul(std::uint32_t crc,
                                                                   const unsigned char* data,
                                                                   std::size_t n) {
    __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = load(data + 16), x2 = load(data + 32), x3 = load(data + 48);
    std::size_t pos = 64;
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512Lo),
                                        static_cast<long long>(kFold512Hi));
    for (; pos + 64 <= n; pos += 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load(data + pos));
        x1 = _mm_xor_si128(fold(x1, k512), load(data + pos + 16));
        x2 = _mm_xor_si128(fold(x2, k512), load(data + pos + 32));
        x3 = _mm_xor_si128(fold(x3, k512), load(data + pos + 48));
    }
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128Lo),
                                        static_cast<long long>(kFold128Hi));
    __m128i x = _mm_xor_si128(fold(x0, k128), x1);
    x = _mm_xor_si128(fold(x, k128), x2);
    x = _mm_xor_si128(fold(x, k128), x3);
    for (; pos + 16 <= n; pos += 16) x = _mm_xor_si128(fold(x, k128), load(data + pos));
    unsigned char rest[32];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x);
    std::memcpy(rest + 16, data + pos, n - pos);
    // The register is now zero before `rest`; zlib's start value 0xffffffff is exactly that.
    return crc32Table(0xffffffffu, rest, 16 + (n - pos));
}

bool haveClmul() {
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

#endif

}  // namespace

std::uint32_t crc32Of(std::uint32_t crc, const unsigned char* data, std::size_t n) {
#ifdef CORVADA_CRC_CLMUL
    if (n >= 64 && haveClmul()) return crc32Clmul(crc, data, n);
#endif
    return crc32Table(crc, data, n);
}

}  // namespace corvada
