/*
 * Keeps one local key per program folder in the desktop's Secret Service through libsecret, as
 * base64 text under a fixed schema whose single string attribute is the program folder path.
 * Storing, looking up and clearing all find the entry by that attribute, so the path string must
 * be spelled the same way in every call. Errors from the service become Unavailable with its
 * message; the base64 copy of the key is wiped once each call is done.
 */
#include "storage/keyring.h"

#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <cstring>

#include "storage/base64.h"

namespace corvada {

namespace {

// Built once and shared by every call: one string attribute, then the nullptr-named entry that
// ends libsecret's attribute list.
const SecretSchema* schema() {
    static const SecretSchema s = {
        kKeyringSchema,
        SECRET_SCHEMA_NONE,
        {{kKeyringFolderAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// The error's words, and the error freed.
KeyringOutcome unavailable(GError* error) {
    // A missing error or message leaves the detail empty, so a store that fails without a GError
    // still reports Unavailable.
    KeyringOutcome outcome{KeyringProblem::Unavailable, error && error->message ? error->message : ""};
    if (error) g_error_free(error);
    return outcome;
}

// A std::string wiped before it is released.
struct WipedText {
    std::string text;
    ~WipedText() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

KeyringOutcome storeKeyInKeyring(const std::string& programFolder, const LocalKey& key, const std::string& label) {
    // The key travels to the service as base64 text; WipedText clears that copy when the function
    // returns.
    WipedText secret{base64::encode(std::string(reinterpret_cast<const char*>(key.data()), kLocalKeySize))};
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       secret.text.c_str(), nullptr, &error,
                                                       kKeyringFolderAttribute, programFolder.c_str(), nullptr);
    if (!stored || error) return unavailable(error);
    return {};
}

KeyringOutcome lookUpKeyInKeyring(const std::string& programFolder, std::optional<LocalKey>* key) {
    GError* error = nullptr;
    // Non-pageable memory, wiped by secret_password_free.
    gchar* secret = secret_password_lookup_nonpageable_sync(schema(), nullptr, &error, kKeyringFolderAttribute,
                                                            programFolder.c_str(), nullptr);
    // Checked before the secret, because a failing lookup reports through error; any secret it
    // still returned is freed first.
    if (error) {
        secret_password_free(secret);
        return unavailable(error);
    }
    // A null secret with no error means the service answered but holds no entry for this folder.
    if (!secret) return {KeyringProblem::NotFound, {}};
    WipedText bytes{base64::decodeGroups(secret)};
    // A stored key of 32 bytes is (32 + 2) / 3 * 4 = 44 characters of base64; any other length is
    // Damaged even if some bytes decode.
    const bool whole = std::strlen(secret) == (kLocalKeySize + 2) / 3 * 4;
    secret_password_free(secret);
    *key = whole ? LocalKey::fromBytes(bytes.text) : std::nullopt;
    if (!*key) return {KeyringProblem::Damaged, {}};
    return {};
}

KeyringOutcome clearKeyFromKeyring(const std::string& programFolder) {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, kKeyringFolderAttribute, programFolder.c_str(), nullptr);
    // Only an error from the service fails; clearing an entry that is not there succeeds.
    if (error) return unavailable(error);
    return {};
}

}  // namespace corvada
