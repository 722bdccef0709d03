#pragma once
// The start-up gate of the private files: before the main window is made, a folder without a key
// gets one (the member's choice, then the recovery text shown once), a protected folder is
// unlocked (the keyring silently, else the unlock window), and the key goes into the process's
// PrivateKeyVault. The same unlock steps serve the lock's way back (privacylock.h).
#include <string>

#include "app/privacy/keywindows.h"

class QWidget;

namespace corvada {

enum class GateOutcome {
    Opened,  // the key is in the vault
    Quit,    // the member left a window: the program ends without showing its main window
};

// Whether a Secret Service answers on this session.
bool keyringAnswers(const std::string& programFolder);

// Runs the gate for programFolder (ending in "/"); every window is modal.
GateOutcome openPrivateFiles(const std::string& programFolder, const Argon2CostSource& cost, QWidget* parent = nullptr);

// Unlocks an already protected folder again (after a lock): the keyring silently, else the
// unlock window. Quit when the member leaves the window.
GateOutcome unlockAgain(const std::string& programFolder, const Argon2CostSource& cost, QWidget* parent = nullptr);

// The one step after a key is open: it goes into the vault, and a folder whose files are not
// yet converted to sealed ones is converted here.
void afterUnlock(const std::string& programFolder, const LocalKey& key);

}  // namespace corvada
