/*
 * Converts binary to and from base58btc and unpadded lower-case base32. Base58 multiplies and
 * carries through a little-endian digit vector, so its cost grows with the square of the length.
 * Base32 streams five bits per character through a bit buffer.
 */
#include "ipfs/multibase.h"

#include <vector>

namespace corvada::ipfs {
namespace {

constexpr char kBase58[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr char kBase32[] = "abcdefghijklmnopqrstuvwxyz234567";
// CIDs are short; longer text is refused before the quadratic base58 arithmetic runs.
constexpr std::size_t kMaxBase58Text = 256;

// A linear search of the alphabet; -1 marks a character outside it.
int base58Digit(char c) {
    for (int i = 0; i < 58; ++i)
        if (kBase58[i] == c) return i;
    return -1;
}

}  // namespace

std::string base58btcEncode(std::string_view bytes) {
    std::size_t zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
    std::vector<unsigned char> digits;  // little-endian base-58 digits
    for (std::size_t i = zeros; i < bytes.size(); ++i) {
        unsigned carry = static_cast<unsigned char>(bytes[i]);
        // Each byte multiplies the number so far by 256 and adds itself, carrying up through the
        // base-58 digits. Example: bytes 00 3A give one zero and the value 58, whose digits are 0
        // and 1, so the text is "121".
        for (auto& d : digits) {
            carry += static_cast<unsigned>(d) << 8;
            d = static_cast<unsigned char>(carry % 58);
            carry /= 58;
        }
        while (carry) {
            digits.push_back(static_cast<unsigned char>(carry % 58));
            carry /= 58;
        }
    }
    std::string out(zeros, '1');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += kBase58[*it];
    return out;
}

Result<std::string> base58btcDecode(std::string_view text) {
    if (text.size() > kMaxBase58Text) return fail("base58 text too long");
    std::size_t ones = 0;
    while (ones < text.size() && text[ones] == '1') ++ones;
    std::vector<unsigned char> bytes;  // little-endian base-256 digits
    for (std::size_t i = ones; i < text.size(); ++i) {
        const int digit = base58Digit(text[i]);
        if (digit < 0) return fail("character outside the base58btc alphabet");
        unsigned carry = static_cast<unsigned>(digit);
        for (auto& b : bytes) {
            carry += static_cast<unsigned>(b) * 58;
            b = static_cast<unsigned char>(carry & 0xFF);
            carry >>= 8;
        }
        while (carry) {
            bytes.push_back(static_cast<unsigned char>(carry & 0xFF));
            carry >>= 8;
        }
    }
    std::string out(ones, '\0');
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) out += static_cast<char>(*it);
    return out;
}

std::string base32LowerEncode(std::string_view bytes) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 5) {
            out += kBase32[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    // The last partial group is padded with zero bits; one byte 0xFF gives "74".
    if (bits > 0) out += kBase32[(buffer << (5 - bits)) & 31];
    return out;
}

Result<std::string> base32LowerDecode(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'a' && c <= 'z') v = c - 'a';
        else if (c >= '2' && c <= '7') v = c - '2' + 26;
        else return fail("character outside the lower-case base32 alphabet");
        buffer = (buffer << 5) | static_cast<unsigned>(v);
        bits += 5;
        // Each character adds five bits, so at most one byte is ready per character.
        if (bits >= 8) {
            out += static_cast<char>((buffer >> (bits - 8)) & 0xFF);
            bits -= 8;
        }
    }
    // Five or more leftover bits would be a whole extra character, and nonzero padding bits would
    // give a second text for the same bytes. Decoding "74" leaves two zero bits and yields 0xFF.
    if (bits >= 5 || (buffer & ((1u << bits) - 1)) != 0) return fail("base32 text has stray bits");
    return out;
}

}  // namespace corvada::ipfs
