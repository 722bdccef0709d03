#include "forums/credentials.h"

#include "protocol/checkvalues.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "platform/translation.h"

namespace corvada {

std::string editorRoleHash(const std::string& forumPasswordHash) {
    return protocol::roleCredential(forumPasswordHash, config().secrets.editorRoleSalt);
}

std::string viewerRoleHash(const std::string& forumPasswordHash) {
    return protocol::roleCredential(forumPasswordHash, config().secrets.viewerRoleSalt);
}

std::string credentialPlaintext(const std::string& roleHash,
                                const std::string& sealedPasswordLine) {
    return roleHash + "\n" + sealedPasswordLine;
}

void writeCredentialFiles(const std::string& folder, const std::string& forumPasswordHash) {
    const std::string& passphrase = config().secrets.credentialsPassphrase;
    const ForumFolder forum(folder);
    bool read = false;
    const std::string sealedLine = readPrivateTextFile(forum.passphraseFile(), &read);
    if (!read) throw Error(privateReadError(forum.passphraseFile()));
    // The texts keep the form other members read; kept here, they are private files.
    const auto write = [&](const std::string& roleHash, const std::string& path) {
        if (Status s = writePrivateFile(path, sealBytes(passphrase, credentialPlaintext(roleHash, sealedLine))); !s.ok())
            throw Error(s.error());
    };
    write(editorRoleHash(forumPasswordHash), forum.editorCredentials());
    write(viewerRoleHash(forumPasswordHash), forum.viewerCredentials());
}

std::vector<std::string> credentialFieldLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

CredentialReading readCredentialText(const std::string& trimmedText) {
    CredentialReading reading;
    std::string plain;
    bool hadMember = false;
    // Like a sealed file, only the text's first line counts.
    if (!unsealBytes(config().secrets.credentialsPassphrase, trimmedText, &plain, &hadMember)) {
        reading.outcome = CredentialReading::Outcome::NotUnsealed;
        reading.failureMessage = translated("Credentials", "Possibly credentials given was wrong");
        return reading;
    }
    // An archive without the member leaves nothing to show, which is not two lines either.
    reading.fieldLines = hadMember ? credentialFieldLines(plain) : std::vector<std::string>{};
    if (reading.fieldLines.size() != 2) {
        reading.outcome = CredentialReading::Outcome::NotTwoLines;
        reading.failureMessage = translated("Credentials", "Credentials are not formatted correctly");
        reading.fieldLines.clear();
        return reading;
    }
    reading.outcome = CredentialReading::Outcome::Accepted;
    reading.roleHash = trim(reading.fieldLines[0]);
    reading.sealedPasswordLine = reading.fieldLines[1];
    return reading;
}

std::string memberPasswordFileText(const std::string& sealedPasswordLine) {
    return sealedPasswordLine + "\r\n";
}

}  // namespace corvada
