#pragma once
// The local key kept by the desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC...)
// through libsecret, under a schema of ours with the program folder as its attribute, so each
// program folder of an account has its own key. No Qt; the calls block until the service
// answers (the caller runs them off the window's thread when that matters).
#include <optional>
#include <string>

#include "storage/localkey.h"

namespace corvada {

// The schema's name as the keyring shows it, and the attribute that names the program folder.
inline constexpr const char* kKeyringSchema = "org.corvada.LocalKey";
inline constexpr const char* kKeyringFolderAttribute = "program-folder";

enum class KeyringProblem {
    None,
    Unavailable,  // no Secret Service answers, or it refused (detail holds its words)
    NotFound,     // it answers, but holds no key for this folder
    Damaged,      // it holds something for this folder that is not a key
};

struct [[nodiscard]] KeyringOutcome {
    KeyringProblem problem = KeyringProblem::None;
    std::string detail;
    bool ok() const { return problem == KeyringProblem::None; }
};

// Stores (or replaces) the key of programFolder in the default collection, under label (the
// caller's words, shown by the keyring's own window).
KeyringOutcome storeKeyInKeyring(const std::string& programFolder, const LocalKey& key, const std::string& label);
KeyringOutcome lookUpKeyInKeyring(const std::string& programFolder, std::optional<LocalKey>* key);
// Removes the folder's key; none there is not a failure.
KeyringOutcome clearKeyFromKeyring(const std::string& programFolder);

}  // namespace corvada
