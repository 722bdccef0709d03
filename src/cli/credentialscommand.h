#pragma once
// corvadactl's credentials command: the credential text a creator hands to a new member, taken
// out of the forum's folder, where it is kept under the local key.
#include <string>

namespace corvada::cli {

// Prints the editor's (editor true) or the viewer's credential text of forumId, exactly as
// members paste it, or writes it to outFile (mode 0600, replaced whole) when that is not "".
// The folder's key must be in the vault already. Returns 0, or 1 with the reason on stderr.
int credentialsCommand(const std::string& programFolder, const std::string& forumId, bool editor,
                       const std::string& outFile);

}  // namespace corvada::cli
