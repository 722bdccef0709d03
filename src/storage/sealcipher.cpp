#include "storage/sealcipher.h"

#include <cstring>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "storage/error.h"

namespace corvada {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newContext() {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw Error("Out of memory while sealing");
    return ctx;
}

void require(int rc) {
    if (rc != 1) throw Error("The encryption library failed");
}

// The algorithms are looked up once for the process: an implicit lookup on every call costs
// more than the cipher work itself for the short sealed strings of a forum index, which a load
// opens by the hundred thousand. Kept for the life of the process.
struct Algorithms {
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_CIPHER* ecb = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    EVP_CIPHER* cbc = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    EVP_CIPHER* cfb8 = EVP_CIPHER_fetch(nullptr, "AES-256-CFB8", nullptr);
};

const Algorithms& algorithms() {
    static const Algorithms* a = new Algorithms;
    if (!a->sha256 || !a->ecb || !a->cbc || !a->cfb8) throw Error("The encryption library failed");
    return *a;
}

// One AES-256 block encryption (ECB) of in[16] into out[16].
void encryptBlock(const unsigned char* key, const unsigned char* in, unsigned char* out) {
    CipherCtx ctx = newContext();
    int len = 0;
    require(EVP_EncryptInit_ex(ctx.get(), algorithms().ecb, nullptr, key, nullptr));
    require(EVP_CIPHER_CTX_set_padding(ctx.get(), 0));
    require(EVP_EncryptUpdate(ctx.get(), out, &len, in, 16));
    if (len != 16) throw Error("The encryption library failed");
}

// Runs a padding-free cipher over n bytes of `in` (a length that suits the mode) into `o`,
// which may be `in` itself.
void runCipherInto(const EVP_CIPHER* cipher, bool encrypt, const SealKey& k,
                   const unsigned char* in, unsigned char* o, size_t n) {
    if (n == 0) return;
    CipherCtx ctx = newContext();
    require(EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k.key(), k.iv(), encrypt ? 1 : 0));
    require(EVP_CIPHER_CTX_set_padding(ctx.get(), 0));
    size_t done = 0;
    // EVP_CipherUpdate takes an int length; go in large pieces.
    constexpr size_t kPiece = size_t(1) << 30;
    while (done < n) {
        const size_t piece = n - done < kPiece ? n - done : kPiece;
        int len = 0;
        require(EVP_CipherUpdate(ctx.get(), o + done, &len, in + done, static_cast<int>(piece)));
        if (static_cast<size_t>(len) != piece) throw Error("The encryption library failed");
        done += piece;
    }
}

std::string runCipher(const EVP_CIPHER* cipher, bool encrypt, const SealKey& k,
                      const unsigned char* in, size_t n) {
    std::string out(n, '\0');
    runCipherInto(cipher, encrypt, k, in, reinterpret_cast<unsigned char*>(out.data()), n);
    return out;
}

// XORs the tail (the bytes after the full blocks) with AES(K, chain), chain being the last
// full ciphertext block or the IV.
void applyTail(const SealKey& k, const unsigned char* chain, const unsigned char* in,
               unsigned char* out, size_t r) {
    unsigned char stream[16];
    encryptBlock(k.key(), chain, stream);
    for (size_t i = 0; i < r; ++i) out[i] = in[i] ^ stream[i];
    OPENSSL_cleanse(stream, sizeof stream);
}

std::string fileCipher(const SealKey& k, const std::string& input, bool encrypt) {
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const size_t full = input.size() / 16 * 16;
    std::string out = runCipher(algorithms().cbc, encrypt, k, in, full);
    const size_t r = input.size() - full;
    if (r == 0) return out;
    const std::string& cipherText = encrypt ? out : input;
    const unsigned char* chain =
        full == 0 ? k.iv() : reinterpret_cast<const unsigned char*>(cipherText.data()) + full - 16;
    unsigned char tail[16];
    applyTail(k, chain, in + full, tail, r);
    out.append(reinterpret_cast<const char*>(tail), r);
    return out;
}

}  // namespace

SealKey::SealKey(const std::string& passphrase) {
    unsigned int len = 0;
    if (EVP_Digest(passphrase.data(), passphrase.size(), key_, &len, algorithms().sha256, nullptr) != 1 ||
        len != sizeof key_)
        throw Error("The encryption library failed");
    static const unsigned char zeros[16] = {0};
    encryptBlock(key_, zeros, iv_);
}

SealKey::~SealKey() {
    OPENSSL_cleanse(key_, sizeof key_);
    OPENSSL_cleanse(iv_, sizeof iv_);
}

std::string fileEncrypt(const SealKey& k, const std::string& plain) {
    return fileCipher(k, plain, true);
}

std::string fileDecrypt(const SealKey& k, const std::string& cipher) {
    return fileCipher(k, cipher, false);
}

void fileDecryptInPlace(const SealKey& k, std::string& data) {
    auto* p = reinterpret_cast<unsigned char*>(data.data());
    const size_t full = data.size() / 16 * 16;
    // The tail's key stream comes from the last ciphertext block, which decryption overwrites.
    unsigned char chain[16];
    std::memcpy(chain, full == 0 ? k.iv() : p + full - 16, sizeof chain);
    runCipherInto(algorithms().cbc, false, k, p, p, full);
    if (full < data.size()) applyTail(k, chain, p + full, p + full, data.size() - full);
}

std::string cfb8Encrypt(const SealKey& k, const std::string& plain) {
    return runCipher(algorithms().cfb8, true, k,
                     reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
}

Cfb8Decrypter::Cfb8Decrypter(const SealKey& k) : ctx_(newContext().release()), key_(k) {
    if (EVP_DecryptInit_ex(ctx_, algorithms().cfb8, nullptr, k.key(), k.iv()) != 1) {
        EVP_CIPHER_CTX_free(ctx_);
        throw Error("The encryption library failed");
    }
}

// Freeing the context wipes its key schedule.
Cfb8Decrypter::~Cfb8Decrypter() { EVP_CIPHER_CTX_free(ctx_); }

void Cfb8Decrypter::decryptInPlace(std::string& data) {
    if (data.empty()) return;
    auto* p = reinterpret_cast<unsigned char*>(data.data());
    // A new IV alone: the key schedule stays.
    require(EVP_DecryptInit_ex(ctx_, nullptr, nullptr, nullptr, key_.iv()));
    size_t done = 0;
    constexpr size_t kPiece = size_t(1) << 30;
    while (done < data.size()) {
        const size_t piece = data.size() - done < kPiece ? data.size() - done : kPiece;
        int len = 0;
        require(EVP_DecryptUpdate(ctx_, p + done, &len, p + done, static_cast<int>(piece)));
        if (static_cast<size_t>(len) != piece) throw Error("The encryption library failed");
        done += piece;
    }
}

std::string cfb8Decrypt(const SealKey& k, const std::string& cipher) {
    return runCipher(algorithms().cfb8, false, k,
                     reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
}

}  // namespace corvada
