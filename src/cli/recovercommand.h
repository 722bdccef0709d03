#pragma once
// corvadactl recover: the local key brought back from its recovery text onto this computer.
#include <string>

namespace corvada::cli {

// Reads the recovery text (recoveryText, as typed: case, spaces and dashes do not matter) and
// writes the key it holds, wrapped by passphrase at a cost measured here, to dataFolder's key
// file, replacing any there. A mistyped text names the group to check; the exit status is then
// 1 and nothing is written.
int recoverCommand(const std::string& dataFolder, const std::string& passphrase, const std::string& recoveryText);

}  // namespace corvada::cli
