/*
 * Holds the local key once per process and seals and opens private files under it. The vault is a
 * function-local singleton guarded by one mutex; each reader and writer copies the key out under
 * that lock, uses the copy, then wipes it with OPENSSL_cleanse. A sealed file is the magic, a
 * random 12-byte nonce, the AES-256-GCM ciphertext and a 16-byte tag. The key used is an
 * HKDF-SHA256 subkey of the vault's key, never the vault's key itself. Plain bytes pass through
 * the read path untouched, so files written before protection stay readable.
 */
#include "storage/privatefile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "storage/atomicfile.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

// GCM's 12-byte nonce and 16-byte tag; the static_assert ties the header's literal 12 + 16 to
// these values.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
static_assert(kPrivateFileOverhead == kPrivateFileMagic.size() + kNonceSize + kTagSize);

// Starts Unprotected with an all-zero key array; state and key change together, only under mutex.
struct Vault {
    std::mutex mutex;
    PrivacyState state = PrivacyState::Unprotected;
    std::array<unsigned char, PrivateKeyVault::kKeySize> key{};
};

Vault& vault() {
    // A function-local static, so it is built once, thread-safely, on first use from any thread.
    static Vault instance;
    return instance;
}

// Lets a unique_ptr free the cipher context on every return path, including a failed step in the
// chained conditions.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// The files' own key, so that the same local key never seals two kinds of thing alike.
bool fileSubkey(const unsigned char* key, unsigned char out[PrivateKeyVault::kKeySize]) {
    // HKDF over the 32 key bytes with a fixed info label; sizeof info - 1 drops the closing NUL
    // from the label.
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                     EVP_PKEY_CTX_free);
    static const unsigned char info[] = "corvada private files v1";
    size_t length = PrivateKeyVault::kKeySize;
    // The && chain stops at the first failing OpenSSL call, and the derived length must come back
    // as exactly 32 bytes.
    return ctx && EVP_PKEY_derive_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) == 1 &&
           EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), key, int(PrivateKeyVault::kKeySize)) == 1 &&
           EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info, int(sizeof info - 1)) == 1 &&
           EVP_PKEY_derive(ctx.get(), out, &length) == 1 && length == PrivateKeyVault::kKeySize;
}

// A copy of the vault's key while it is Unlocked.
std::optional<std::array<unsigned char, PrivateKeyVault::kKeySize>> vaultKey(PrivacyState* state) {
    // Reports the state even when no key is returned, so callers can tell Locked from Unprotected;
    // the caller must wipe the copy.
    Vault& v = vault();
    std::lock_guard lock(v.mutex);
    *state = v.state;
    if (v.state != PrivacyState::Unlocked) return std::nullopt;
    return v.key;
}

}  // namespace

void PrivateKeyVault::unlock(const unsigned char* key) {
    Vault& v = vault();
    std::lock_guard lock(v.mutex);
    // Stores the raw key; the file subkey is derived afresh on each seal and open.
    std::copy(key, key + kKeySize, v.key.begin());
    v.state = PrivacyState::Unlocked;
}

void PrivateKeyVault::lock() {
    Vault& v = vault();
    std::lock_guard lock(v.mutex);
    // Wiped under the lock, so no reader copies a half-cleared key.
    OPENSSL_cleanse(v.key.data(), v.key.size());
    v.state = PrivacyState::Locked;
}

void PrivateKeyVault::setUnprotected() {
    Vault& v = vault();
    std::lock_guard lock(v.mutex);
    OPENSSL_cleanse(v.key.data(), v.key.size());
    v.state = PrivacyState::Unprotected;
}

PrivacyState PrivateKeyVault::state() {
    Vault& v = vault();
    std::lock_guard lock(v.mutex);
    return v.state;
}

// out must hold kKeySize bytes; nothing is written unless Unlocked.
bool PrivateKeyVault::copyKey(unsigned char* out) {
    Vault& v = vault();
    std::lock_guard lock(v.mutex);
    if (v.state != PrivacyState::Unlocked) return false;
    std::copy(v.key.begin(), v.key.end(), out);
    return true;
}

// The minimum length is the full overhead: the 8-byte magic plus nonce and tag make 36 bytes,
// exactly what sealing an empty plaintext produces.
bool isPrivateSealed(std::string_view bytes) {
    return bytes.size() >= kPrivateFileMagic.size() + kNonceSize + kTagSize &&
           bytes.substr(0, kPrivateFileMagic.size()) == kPrivateFileMagic;
}

std::optional<std::string> sealPrivateBytes(const unsigned char* key, std::string_view plain) {
    unsigned char subkey[PrivateKeyVault::kKeySize];
    if (!fileSubkey(key, subkey)) return std::nullopt;
    // Starts with the magic, then grows to hold nonce, ciphertext and tag; 100 plain bytes become
    // 136.
    std::string out(kPrivateFileMagic);
    out.resize(kPrivateFileMagic.size() + kNonceSize + plain.size() + kTagSize);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data()) + kPrivateFileMagic.size();
    auto* body = nonce + kNonceSize;
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // The nonce is drawn straight into the output; the first update, with a null output, feeds the
    // magic as associated data. GCM ciphertext is as long as the plaintext, so the tag lands at
    // body + plain.size().
    const bool sealed =
        RAND_bytes(nonce, int(kNonceSize)) == 1 && ctx &&
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, subkey, nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kPrivateFileMagic.data()),
                          int(kPrivateFileMagic.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), body, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                          int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), body + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), body + plain.size()) == 1;
    // The subkey is wiped whether sealing succeeded or not.
    OPENSSL_cleanse(subkey, sizeof subkey);
    if (!sealed) return std::nullopt;
    return out;
}

std::optional<std::string> openPrivateBytes(const unsigned char* key, std::string_view sealed) {
    if (!isPrivateSealed(sealed)) return std::nullopt;
    unsigned char subkey[PrivateKeyVault::kKeySize];
    if (!fileSubkey(key, subkey)) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data()) + kPrivateFileMagic.size();
    const auto* body = nonce + kNonceSize;
    // Cannot underflow: isPrivateSealed already required at least the full overhead.
    const size_t bodySize = sealed.size() - kPrivateFileMagic.size() - kNonceSize - kTagSize;
    std::string plain(bodySize, '\0');
    std::array<unsigned char, kTagSize> tag{};
    // SET_TAG takes a non-const pointer, so the tag is copied out of the const input.
    std::copy(body + bodySize, body + bodySize + kTagSize, tag.begin());
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // DecryptFinal fails when the tag does not match, which covers a wrong key and any altered
    // byte, including the magic.
    const bool opened =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, subkey, nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kPrivateFileMagic.data()),
                          int(kPrivateFileMagic.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, body, int(bodySize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &length) == 1;
    OPENSSL_cleanse(subkey, sizeof subkey);
    if (!opened) {
        // Any plaintext already produced before the tag check failed is wiped.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

// Sealed bytes with no key, whether Locked or Unprotected, are cleared and report false.
bool openPrivateInPlace(std::string& bytes) {
    if (!isPrivateSealed(bytes)) return true;
    PrivacyState state;
    auto key = vaultKey(&state);
    std::optional<std::string> plain;
    if (key) plain = openPrivateBytes(key->data(), bytes);
    if (key) OPENSSL_cleanse(key->data(), key->size());
    if (!plain) {
        bytes.clear();
        return false;
    }
    bytes = std::move(*plain);
    return true;
}

// *ok is set false first, so it turns true only when both the read and the opening succeed.
std::string readPrivateFile(const std::string& path, bool* ok) {
    bool read = false;
    std::string bytes = readFileBytes(path, &read);
    if (ok) *ok = false;
    if (!read || !openPrivateInPlace(bytes)) return {};
    if (ok) *ok = true;
    return bytes;
}

// Reads the file again to sort out the failure, so the answer describes the file as it is now;
// errno is reset so a stale value is not reported, with EIO when the read left none.
std::string privateReadError(const std::string& path) {
    const std::string named = "Cannot read file \"" + path + "\": ";
    bool read = false;
    errno = 0;
    const std::string bytes = readFileBytes(path, &read);
    if (!read) return named + std::strerror(errno != 0 ? errno : EIO);
    if (!isPrivateSealed(bytes)) return named + "it cannot be read.";
    // Covers both Locked and Unprotected, since either way the vault holds no key.
    if (PrivateKeyVault::state() != PrivacyState::Unlocked) return named + "the program folder is locked.";
    return named + "it does not open with this program folder's key.";
}

std::string readPrivateTextFile(const std::string& path, bool* ok) {
    return textFromBytes(readPrivateFile(path, ok));
}

// Locked is refused before the disk is touched; Unprotected writes plain and Unlocked writes
// sealed, both mode 0600.
Status writePrivateFile(const std::string& path, std::string_view bytes) {
    PrivacyState state;
    auto key = vaultKey(&state);
    if (state == PrivacyState::Locked) return Status::failure("Cannot write file \"" + path + "\": the program folder is locked.");
    if (!key) return replaceFileAtomically(path, bytes, 0600);
    auto sealed = sealPrivateBytes(key->data(), bytes);
    OPENSSL_cleanse(key->data(), key->size());
    if (!sealed) return Status::failure("Cannot write file \"" + path + "\": it could not be sealed.");
    return replaceFileAtomically(path, *sealed, 0600);
}

}  // namespace corvada
