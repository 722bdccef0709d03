#include "app/privacy/privacygate.h"

#include <QCoreApplication>

#include <openssl/crypto.h>

#include "app/failuremessage.h"
#include "app/userdialogs.h"
#include "app/waitcursor.h"
#include "storage/folderupgrade.h"
#include "storage/keyring.h"
#include "storage/privatefile.h"

namespace corvada {

namespace {

// A new folder's key: the choice window until a key is kept (or the member quits), then the
// recovery text.
GateOutcome makeKey(const std::string& programFolder, const Argon2CostSource& cost, QWidget* parent) {
    const bool keyring = keyringAnswers(programFolder);
    while (true) {
        KeyChoiceWindow choice(keyring, parent);
        if (choice.exec() != QDialog::Accepted) return GateOutcome::Quit;
        KeyHome home = choice.homeBox->home(cost);
        // The files written before the key are sealed once it is made, also after a crash.
        if (!succeededOrShown(beginConversion(programFolder))) return GateOutcome::Quit;
        std::optional<LocalKey> key;
        const ProtectionOutcome made = protectFolder(programFolder, home, &key);
        OPENSSL_cleanse(home.passphrase.data(), home.passphrase.size());
        if (!made.ok()) {
            dialogs().error(protectionProblemText(made).toStdString());
            continue;
        }
        RecoveryTextWindow shown(QString::fromStdString(recoveryText(*key)), parent);
        shown.exec();
        afterUnlock(programFolder, *key);
        return GateOutcome::Opened;
    }
}

}  // namespace

bool keyringAnswers(const std::string& programFolder) {
    std::optional<LocalKey> ignored;
    return lookUpKeyInKeyring(programFolder, &ignored).problem != KeyringProblem::Unavailable;
}

GateOutcome unlockAgain(const std::string& programFolder, const Argon2CostSource& cost, QWidget* parent) {
    const FolderProtection state = folderProtection(programFolder);
    QString why;
    if (state == FolderProtection::Keyring) {
        std::optional<LocalKey> key;
        const ProtectionOutcome looked = unlockFromKeyring(programFolder, &key);
        if (looked.ok()) {
            afterUnlock(programFolder, *key);
            return GateOutcome::Opened;
        }
        why = protectionProblemText(looked);
    } else if (state == FolderProtection::KeyFileLost) {
        why = QCoreApplication::translate("KeyWindows", "The key file data/localkey.txt is missing.");
    }
    // The recovery text may keep the key in the keyring from now on, where one answers.
    const bool keyring = keyringAnswers(programFolder);
    UnlockWindow window(programFolder, UnlockWindow::Mode::Passphrase, keyring, cost, why, parent);
    if (window.exec() != QDialog::Accepted || !window.key()) return GateOutcome::Quit;
    afterUnlock(programFolder, *window.key());
    return GateOutcome::Opened;
}

GateOutcome openPrivateFiles(const std::string& programFolder, const Argon2CostSource& cost, QWidget* parent) {
    if (folderProtection(programFolder) == FolderProtection::Unprotected) return makeKey(programFolder, cost, parent);
    return unlockAgain(programFolder, cost, parent);
}

void afterUnlock(const std::string& programFolder, const LocalKey& key) {
    PrivateKeyVault::unlock(key.data());
    // The one-time conversion of a folder written before it had a key: it needs the key in the
    // vault, and finishes before any window reads the folder's files. A failure leaves the mark,
    // and the next start goes on; the plain files still read meanwhile.
    if (!conversionUnfinished(programFolder)) return;
    BusyCursor busy;
    (void)succeededOrShown(convertProgramFolder(programFolder));
}

}  // namespace corvada
