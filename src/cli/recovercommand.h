#pragma once
// corvadactl recover: the local key brought back from its recovery text onto this computer.
#include <functional>
#include <optional>
#include <string>

namespace corvada::cli {

// The new passphrase, or nullopt with the reason it cannot be had.
using PassphraseSource = std::function<std::optional<std::string>(std::string* why)>;

// Reads the recovery text (recoveryText, as typed: case, spaces and dashes do not matter) and
// writes the key it holds, wrapped by the passphrase (asked only once the text reads) at a cost
// measured here, to dataFolder's key file, replacing any there. A mistyped text names the group
// to check; the exit status is then 1 and nothing is written.
int recoverCommand(const std::string& dataFolder, const PassphraseSource& passphrase, const std::string& recoveryText);

// Asks for a new passphrase twice on the controlling terminal, without echoing it. nullopt with
// *why set when there is no terminal, the answers differ or are empty.
std::optional<std::string> askNewPassphrase(std::string* why);

}  // namespace corvada::cli
