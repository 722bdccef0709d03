#pragma once
#include <string>
#include <vector>

#include "storage/status.h"

namespace corvada {

// A credential text is a sealed file (credentials passphrase) whose plaintext is the role hash,
// one LF and the forum's sealed password line. The creator hands it to each new member.

// Role hashes: MD5 hex of the forum password hash text + the role's salt.
std::string editorRoleHash(const std::string& forumPasswordHash);
std::string viewerRoleHash(const std::string& forumPasswordHash);

// role hash + "\n" + sealed password line, nothing after it.
std::string credentialPlaintext(const std::string& roleHash, const std::string& sealedPasswordLine);

// Writes folder + "editorCredentials.txt" and folder + "viewerCredentials.txt" from the sealed
// line in folder + "passw.txt" (which must exist). Throws corvada::Error when a file cannot be
// written.
void writeCredentialFiles(const std::string& folder, const std::string& forumPasswordHash);

// What reading a pasted credential text gives.
struct CredentialReading {
    enum class Outcome {
        Accepted,        // roleHash and sealedPasswordLine are set
        NotUnsealed,     // the text is not a credential text; the field keeps it
        NotTwoLines,     // unsealed, but not two lines; the field is emptied
    };
    Outcome outcome = Outcome::NotUnsealed;
    std::string failureMessage;            // the message to show, "" when accepted
    std::vector<std::string> fieldLines;   // what the field shows afterwards (unused for NotUnsealed)
    std::string roleHash;                  // line 1, trimmed
    std::string sealedPasswordLine;        // line 2 as it is

    bool accepted() const { return outcome == Outcome::Accepted; }
};

// Unseals the (already trimmed) pasted text with the credentials passphrase. Works in memory:
// the plaintext never lands in a file.
CredentialReading readCredentialText(const std::string& trimmedText);

// Splits text into lines at CR LF, LF or CR; a final line break adds no line.
std::vector<std::string> credentialFieldLines(const std::string& text);

// A creator's credential texts, copied out of the forum folder (where they are kept under the
// local key) for handing out: each exactly as members paste it, sealed only with the shared
// credentials passphrase.
struct SavedCredentialTexts {
    std::string editorFile, viewerFile;
};

// Writes the credential texts of forumId, kept in its folder forumFolder, to targetFolder as
// "<forumId>-editor-credentials.txt" and "<forumId>-viewer-credentials.txt" (mode 0600, each
// replaced whole). The files written, or why not (a missing or locked text writes nothing).
Result<SavedCredentialTexts> saveCredentialTexts(const std::string& forumFolder, const std::string& forumId,
                                                 const std::string& targetFolder);

// The member's passw.txt: the sealed password line followed by CR LF.
std::string memberPasswordFileText(const std::string& sealedPasswordLine);

}  // namespace corvada
