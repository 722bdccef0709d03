/*
 * Builds and reads the values behind partial index refreshes. postDigest hashes one post's lines
 * with SHA-256 into lower-case hex. heldIndexValue writes "<posts>:<digest>", and parseHeldIndex
 * accepts only that exact shape. parseIndexTailHeader trims spaces and tabs, then reads a count
 * through the same bounded parser.
 */
#include "protocol/indextail.h"

#include <charconv>
#include <openssl/evp.h>

namespace corvada::protocol {
namespace {

constexpr std::size_t kDigestHexChars = 64;
// Longer counts are refused before parsing; from_chars also reports any value that overflows
// size_t.
constexpr std::size_t kMaxCountDigits = 12;

std::optional<std::size_t> parseCount(std::string_view text) {
    if (text.empty() || text.size() > kMaxCountDigits) return std::nullopt;
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text ("12x") fails the end check, and a sign or a leading space fails from_chars.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool isLowerHex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string postDigest(std::string_view fiveLines) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // On failure the result is "", which parseHeldIndex never accepts as a digest.
    if (EVP_Digest(fiveLines.data(), fiveLines.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        return "";
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string heldIndexValue(const HeldIndex& held) {
    return std::to_string(held.posts) + ":" + held.digest;
}

std::optional<HeldIndex> parseHeldIndex(std::string_view value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto posts = parseCount(value.substr(0, colon));
    std::string_view digest = value.substr(colon + 1);
    // "0:<64 hex>" is refused, and so is a digest with upper-case letters or a length other than
    // 64.
    if (!posts || *posts == 0 || digest.size() != kDigestHexChars || !isLowerHex(digest))
        return std::nullopt;
    return HeldIndex{*posts, std::string(digest)};
}

std::optional<std::size_t> parseIndexTailHeader(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return parseCount(value);
}

}  // namespace corvada::protocol
