#pragma once
// corvadactl's commands that read or write the private files of the program folder put its
// local key into the process's vault first: from the desktop's keyring when the folder keeps it
// there, else opened by the master passphrase (asked on the terminal, or read from
// --passphrase-file).
#include <string>

#include "cli/recovercommand.h"

namespace corvada::cli {

// kOk once the vault holds the key (or the folder has none: its files are plain); otherwise the
// failure's exit status, its reason printed. passphrase is asked only for a passphrase folder.
int unlockProgramFolder(const std::string& programFolder, const PassphraseSource& passphrase);

// Asks for the master passphrase once on the controlling terminal, without echoing it.
std::optional<std::string> askPassphrase(std::string* why);

}  // namespace corvada::cli
