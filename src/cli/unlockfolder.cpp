/*
 * Puts the program folder's local key into the process vault before a command touches private
 * files. folderProtection picks the path. An unprotected folder marks the vault unprotected and
 * returns at once, and a lost key file fails with the recovery hint. A keyring or passphrase
 * folder fills key, which then unlocks the vault. Only after that is an unfinished folder
 * conversion completed.
 */
#include "cli/unlockfolder.h"

#include <openssl/crypto.h>

#include <iostream>
#include <optional>

#include "cli/commandline.h"
#include "storage/folderprotection.h"
#include "storage/folderupgrade.h"
#include "storage/privatefile.h"

namespace corvada::cli {

namespace {

// Appended to the failures where the key can be restored from the recovery text.
constexpr char kRecoverHint[] = ": bring the key back with \"corvadactl recover < RECOVERY-TEXT\"";

}  // namespace

int unlockProgramFolder(const std::string& programFolder, const PassphraseSource& passphrase) {
    std::optional<LocalKey> key;
    switch (folderProtection(programFolder)) {
    case FolderProtection::Unprotected:
        PrivateKeyVault::setUnprotected();
        // Returns before the conversion check, which therefore runs only for keyed folders.
        return kOk;
    case FolderProtection::KeyFileLost:
        return failure(std::string("the key file data/") + kKeyFileName + " of this program folder is missing" +
                       kRecoverHint);
    case FolderProtection::Keyring: {
        const ProtectionOutcome looked = unlockFromKeyring(programFolder, &key);
        // A keyring that does not answer is told apart from one that answers without this folder's
        // key, and its detail is shown.
        if (looked.problem == ProtectionProblem::KeyringUnavailable)
            return failure("the desktop's keyring, which keeps this folder's key, does not answer (" + looked.detail +
                           ")" + kRecoverHint);
        if (!looked.ok()) return failure(std::string("the desktop's keyring holds no key for this folder") + kRecoverHint);
        break;
    }
    case FolderProtection::Passphrase: {
        std::string why;
        // The passphrase source is asked only for a passphrase folder; when it gives nothing, why
        // holds the reason printed.
        std::optional<std::string> typed = passphrase(&why);
        if (!typed) return failure(why);
        const ProtectionOutcome opened = unlockWithPassphrase(programFolder, *typed, &key);
        // The typed passphrase bytes are overwritten before any return below, so this string's
        // copy does not outlive the unlock attempt.
        OPENSSL_cleanse(typed->data(), typed->size());
        if (opened.problem == ProtectionProblem::WrongPassphrase)
            return failure("the passphrase does not open the local key of this program folder");
        if (!opened.ok())
            return failure(std::string("the key file data/") + kKeyFileName + " cannot be opened" +
                           (opened.detail.empty() ? std::string() : " (" + opened.detail + ")") + kRecoverHint);
        break;
    }
    }
    // Reached only from the keyring and passphrase cases, after their unlock succeeded and filled
    // key.
    PrivateKeyVault::unlock(key->data());
    // A conversion the window began and did not finish is finished before any file is read.
    if (conversionUnfinished(programFolder)) {
        if (Status sealed = convertProgramFolder(programFolder); !sealed.ok()) {
            // The conversion's own error text is printed as it stands, without the failure helper.
            std::cerr << sealed.error() << "\n";
            return kFailed;
        }
    }
    return kOk;
}

}  // namespace corvada::cli
