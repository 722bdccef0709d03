#include "service/cid.h"

#include <openssl/sha.h>

namespace corvada::service {
namespace {

// CID version 1, raw codec 0x55, multihash sha2-256 (0x12) of 32 bytes.
constexpr unsigned char kPrefix[] = {0x01, 0x55, 0x12, 0x20};
constexpr std::size_t kCidTextLength = 1 + (36 * 8 + 4) / 5;  // "b" + 58 base32 digits

std::string base32Lower(const unsigned char* bytes, std::size_t count) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        buffer = (buffer << 8) | bytes[i];
        bits += 8;
        while (bits >= 5) {
            out += alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    if (bits > 0) out += alphabet[(buffer << (5 - bits)) & 31];
    return out;
}

}  // namespace

std::string rawCid(const std::string& bytes) {
    unsigned char binary[sizeof kPrefix + SHA256_DIGEST_LENGTH];
    for (std::size_t i = 0; i < sizeof kPrefix; ++i) binary[i] = kPrefix[i];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
           binary + sizeof kPrefix);
    return "b" + base32Lower(binary, sizeof binary);
}

bool looksLikeRawCid(const std::string& text) {
    if (text.size() != kCidTextLength || text.rfind("bafkrei", 0) != 0) return false;
    for (char c : text.substr(1))
        if (!((c >= 'a' && c <= 'z') || (c >= '2' && c <= '7'))) return false;
    return true;
}

}  // namespace corvada::service
