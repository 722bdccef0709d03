#include <cstdio>
#include <string>

#include <openssl/evp.h>

#include "storage/forumsecrets.h"

namespace corvada {

namespace {

std::string toLowerHex(const unsigned char* bytes, unsigned int n) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(n * 2);
    for (unsigned int i = 0; i < n; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// MD5 over chunks fed by `feed`; "" when OpenSSL refuses (it never does for MD5 here).
template <typename Feed>
std::string md5Of(Feed feed) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1 && feed(ctx) &&
              EVP_DigestFinal_ex(ctx, digest, &len) == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? toLowerHex(digest, len) : std::string();
}

}  // namespace

std::string md5Hex(const std::string& bytes) {
    return md5Of([&](EVP_MD_CTX* ctx) {
        return EVP_DigestUpdate(ctx, bytes.data(), bytes.size()) == 1;
    });
}

std::string md5FileHex(const std::string& path, bool* ok) {
    if (ok) *ok = false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    bool readFine = true;
    std::string hex = md5Of([&](EVP_MD_CTX* ctx) {
        unsigned char block[1024];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0)
            if (EVP_DigestUpdate(ctx, block, got) != 1) return false;
        readFine = std::ferror(f) == 0;
        return readFine;
    });
    std::fclose(f);
    if (ok) *ok = readFine && !hex.empty();
    return readFine ? hex : std::string();
}

}  // namespace corvada
