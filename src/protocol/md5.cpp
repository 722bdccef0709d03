/*
 * Computes lower-case hex MD5 through OpenSSL's EVP interface, either in one call or in pieces.
 * State holds the context and an ok flag; any failed step clears the flag, so later adds do
 * nothing and hex gives "".
 */
#include "protocol/md5.h"

#include <openssl/evp.h>

namespace corvada::protocol {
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

}  // namespace

struct Md5Stream::State {
    EVP_MD_CTX* ctx = nullptr;
    bool ok = false;
};

Md5Stream::Md5Stream() : state_(std::make_unique<State>()) {
    state_->ctx = EVP_MD_CTX_new();
    // A null context or a failed init leaves ok false. EVP_MD_CTX_free accepts null.
    state_->ok = state_->ctx && EVP_DigestInit_ex(state_->ctx, EVP_md5(), nullptr) == 1;
}

Md5Stream::~Md5Stream() {
    EVP_MD_CTX_free(state_->ctx);
}

void Md5Stream::add(const void* bytes, std::size_t count) {
    if (state_->ok) state_->ok = EVP_DigestUpdate(state_->ctx, bytes, count) == 1;
}

std::string Md5Stream::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const bool ok = state_->ok && EVP_DigestFinal_ex(state_->ctx, digest, &len) == 1;
    // Finalizing ends the stream, so a second hex call returns "".
    state_->ok = false;
    return ok ? toLowerHex(digest, len) : std::string();
}

std::string md5Hex(const std::string& bytes) {
    Md5Stream stream;
    stream.add(bytes.data(), bytes.size());
    return stream.hex();
}

}  // namespace corvada::protocol
