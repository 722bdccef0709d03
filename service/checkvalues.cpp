/*
 * Check-value helpers on OpenSSL: a comparison whose time does not depend on where the bytes
 * differ, and random hex texts and Quib codes drawn from RAND_bytes.
 */
#include "service/checkvalues.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace corvada::service {
namespace {

std::string hexOf(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // Each byte gives two digits, high nibble first, so 0x3c becomes "3c".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

std::vector<unsigned char> randomBytes(int count) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    // A count of zero skips the generator and yields an empty result; a generator failure throws
    // instead of returning unfilled bytes.
    if (count > 0 && RAND_bytes(bytes.data(), count) != 1)
        throw std::runtime_error("the secure random generator failed");
    return bytes;
}

}  // namespace

bool sameCheckValue(const std::string& a, const std::string& b) {
    return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomHex(int byteCount) {
    auto bytes = randomBytes(byteCount);
    return hexOf(bytes.data(), bytes.size());
}

std::string newQuibCode() {
    // 32 symbols, so each random byte's low five bits pick one without bias.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    auto bytes = randomBytes(20);
    std::string code = "QB";
    // For example, byte 0xC5 (197) keeps 197 & 31 = 5, which picks 'F'; the code is always 22
    // characters long.
    for (unsigned char b : bytes) code += alphabet[b & 31];
    return code;
}

}  // namespace corvada::service
