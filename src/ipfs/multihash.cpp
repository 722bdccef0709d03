/*
 * Makes and reads sha2-256 multihashes. sha256 hashes bytes with OpenSSL, and sha256Multihash puts
 * the function code and the digest length, both as varints, in front of a digest.
 * readSha256Multihash reads one multihash from the front of the caller's view and accepts only
 * sha2-256 with a 32-byte digest.
 */
#include "ipfs/multihash.h"

#include <openssl/sha.h>

#include "ipfs/varint.h"

namespace corvada::ipfs {

std::string sha256(std::string_view bytes) {
    std::string digest(kSha256Size, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

// The length is written from the digest as given, so a 32-byte digest gets the two-byte prefix
// 0x12 0x20.
std::string sha256Multihash(std::string_view digest) {
    std::string out;
    appendVarint(out, kSha2_256);
    appendVarint(out, digest.size());
    out.append(digest);
    return out;
}

Result<std::string> readSha256Multihash(std::string_view& bytes) {
    auto code = readVarint(bytes);
    if (!code) return fail("multihash: " + code.error());
    auto length = readVarint(bytes);
    if (!length) return fail("multihash: " + length.error());
    // Both varints are read before any check, so a refused multihash has already moved the view
    // past its code and length.
    if (*code == 0x00)
        return fail("the identity hash function is not accepted: it proves nothing about content");
    if (*code != kSha2_256) {
        static const char hex[] = "0123456789abcdef";
        std::string name;
        // Builds the code's hex digits, most significant first; code 0x1b gives "1b". Code 0 was
        // refused above, so the name is never empty.
        for (std::uint64_t v = *code; v; v >>= 4) name.insert(name.begin(), hex[v & 15]);
        return fail("hash function 0x" + name + " is not supported (only sha2-256 is checked)");
    }
    if (*length != kSha256Size) return fail("sha2-256 multihash with a digest that is not 32 bytes");
    if (bytes.size() < kSha256Size) return fail("multihash: truncated digest");
    std::string digest(bytes.substr(0, kSha256Size));
    bytes.remove_prefix(kSha256Size);
    return digest;
}

}  // namespace corvada::ipfs
