#pragma once
#include <string>

struct evp_cipher_ctx_st;

namespace corvada {

// Key material of both sealed forms: K = SHA-256(passphrase), IV = AES-256(K, 16 zero bytes).
// Derived once per operation (or per index load, for all its sealed fields) and wiped when it
// goes out of scope.
class SealKey {
public:
    explicit SealKey(const std::string& passphrase);
    ~SealKey();
    SealKey(const SealKey&) = delete;
    SealKey& operator=(const SealKey&) = delete;

    const unsigned char* key() const { return key_; }
    const unsigned char* iv() const { return iv_; }

private:
    unsigned char key_[32];
    unsigned char iv_[16];
};

// The file cipher: CBC without padding over the full 16-byte blocks, and a tail XORed with
// AES(K, last ciphertext block or IV). Output length equals input length. Throws
// corvada::Error only if the crypto library fails.
std::string fileEncrypt(const SealKey& k, const std::string& plain);
std::string fileDecrypt(const SealKey& k, const std::string& cipher);
// fileDecrypt without a second buffer: data is replaced by its decryption.
void fileDecryptInPlace(const SealKey& k, std::string& data);

// The string cipher: AES-256 CFB with 8-bit feedback.
std::string cfb8Encrypt(const SealKey& k, const std::string& plain);
std::string cfb8Decrypt(const SealKey& k, const std::string& cipher);

// CFB-8 decryption of many short texts under one key, each from the key's IV (the sealed titles
// and tags of a forum index): the cipher and its key schedule are set up once, not per text.
class Cfb8Decrypter {
public:
    explicit Cfb8Decrypter(const SealKey& k);
    ~Cfb8Decrypter();
    Cfb8Decrypter(const Cfb8Decrypter&) = delete;
    Cfb8Decrypter& operator=(const Cfb8Decrypter&) = delete;

    // data is replaced by its decryption.
    void decryptInPlace(std::string& data);

private:
    evp_cipher_ctx_st* ctx_;
    const SealKey& key_;
};

}  // namespace corvada
