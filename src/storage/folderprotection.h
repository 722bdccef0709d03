#pragma once
// Whether a program folder's private files are protected, and where its local key lives: nowhere
// yet, wrapped by the member's master passphrase in data/localkey.txt, or in the desktop's Secret
// Service. A small plain marker file (data/protection.txt) says which, and carries a check value
// of the key, so that
//  - a folder copied to a computer without the keyring entry asks for the recovery text instead
//    of starting unprotected and writing new files plain beside the sealed ones;
//  - a lost key file is noticed the same way;
//  - a recovery text of another folder is refused before it replaces anything.
// Making a key, unlocking it (passphrase, keyring, recovery text) and changing the passphrase
// live here; putting the key into PrivateKeyVault is the caller's. No Qt.
#include <optional>
#include <string>
#include <string_view>

#include "storage/localkey.h"

namespace corvada {

enum class FolderProtection {
    Unprotected,   // no key yet (a new folder, or one from before keys existed)
    Passphrase,    // data/localkey.txt, opened by the master passphrase
    Keyring,       // the desktop's Secret Service holds the key
    KeyFileLost,   // the marker says passphrase, but data/localkey.txt is gone: only the recovery text helps
};

// The marker's name under data/.
inline constexpr const char* kProtectionMarkerName = "protection.txt";

FolderProtection folderProtection(const std::string& programFolder);

enum class ProtectionProblem {
    None,
    WrongPassphrase,     // the passphrase does not open the key file
    KeyFileDamaged,      // the key file is not one (or cut, or from a later version)
    KeyFileUnreadable,   // detail tells why
    KeyringUnavailable,  // no Secret Service answers (detail holds its words)
    KeyringNotFound,     // it answers without a key for this folder: a copied folder
    KeyringDamaged,      // it holds something else for this folder
    RecoveryMistyped,    // the recovery text does not read (recovery tells where)
    RecoveryOtherFolder, // it reads, but is the key of another folder
    WriteFailed,         // a file could not be written (detail tells why); nothing changed
    NoRandom,            // the random generator failed
    NotProtected,        // the step needs a protected folder
};

struct [[nodiscard]] ProtectionOutcome {
    ProtectionProblem problem = ProtectionProblem::None;
    std::string detail;
    RecoveryOutcome recovery;  // for RecoveryMistyped
    bool ok() const { return problem == ProtectionProblem::None; }
};

// Where a new (or recovered) key is to be kept.
struct KeyHome {
    bool keyring = false;
    std::string passphrase;  // when !keyring; not empty
    Argon2Cost cost;         // for the key file
    std::string keyringLabel;  // the keyring window's name for the entry, when keyring
};

// Makes a fresh key for a folder that has none and keeps it as home says; *key receives it (for
// the vault and the recovery text). Refused (WriteFailed, with a detail) when the folder is
// already protected, so a second start can never replace a key.
ProtectionOutcome protectFolder(const std::string& programFolder, const KeyHome& home, std::optional<LocalKey>* key);

// Opens the key of a Passphrase folder. Nothing on disk changes.
ProtectionOutcome unlockWithPassphrase(const std::string& programFolder, std::string_view passphrase,
                                       std::optional<LocalKey>* key);
// Takes the key of a Keyring folder from the Secret Service. Nothing on disk changes.
ProtectionOutcome unlockFromKeyring(const std::string& programFolder, std::optional<LocalKey>* key);
// Reads the recovery text of a protected folder (any of the three protected states) and keeps
// the key anew as home says: a new key file under a new passphrase, or the keyring. A text of
// another folder is refused with nothing changed.
ProtectionOutcome unlockWithRecoveryText(const std::string& programFolder, std::string_view text, const KeyHome& home,
                                         std::optional<LocalKey>* key);
// Rewraps the key file of a Passphrase folder; on any failure it stays as it was.
ProtectionOutcome changePassphrase(const std::string& programFolder, std::string_view oldPassphrase,
                                   std::string_view newPassphrase, const Argon2Cost& cost);

// How hard a new passphrase is to guess, roughly, for the hint under the passphrase box: 0 too
// short to be accepted (fewer than kMinPassphraseLength characters), 1 weak, 2 fair, 3 strong.
inline constexpr size_t kMinPassphraseLength = 8;
int passphraseStrength(std::string_view passphrase);

}  // namespace corvada
