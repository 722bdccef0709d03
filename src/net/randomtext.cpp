#include "net/transport.h"

#include <cstdint>
#include <cstdio>
#include <openssl/rand.h>

#include "storage/error.h"

namespace corvada {

namespace {

// The process-wide generator is OpenSSL's CSPRNG: random texts become forum passphrases, so a
// seeded library generator would make them guessable.
uint32_t randomWord() {
    uint32_t word = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&word), sizeof word) != 1) {
        throw Error("The random number generator failed.");
    }
    return word;
}

// Uniform in [0, bound) without modulo bias.
uint32_t randomBelow(uint32_t bound) {
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    uint32_t word = randomWord();
    while (word >= limit) word = randomWord();
    return word % bound;
}

}  // namespace

std::string randomText(int n) {
    std::string text;
    if (n <= 0) return text;
    text.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) text += static_cast<char>(33 + randomBelow(94));
    return text;
}

std::string multipartBoundary() {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.8X", static_cast<unsigned>(randomBelow(0xFFFFFF)));
    return std::string(digits) + "_multipart_boundary";
}

}  // namespace corvada
