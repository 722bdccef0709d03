/*
 * Builds, writes, reads and exports the credential texts that give members a role in a forum. A
 * role hash comes from the forum password hash and that role's salt in the config. It is joined to
 * the forum's sealed password line, sealed with the shared credentials passphrase and written as a
 * private file, one per role. readCredentialText undoes this for pasted text, and
 * saveCredentialTexts copies the kept pair to a folder of the creator's choosing.
 */
#include "forums/credentials.h"

#include <sys/stat.h>

#include <array>

#include "protocol/checkvalues.h"
#include "storage/atomicfile.h"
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

// No line break after the second line, so credentialFieldLines finds exactly two lines.
std::string credentialPlaintext(const std::string& roleHash,
                                const std::string& sealedPasswordLine) {
    return roleHash + "\n" + sealedPasswordLine;
}

void writeCredentialFiles(const std::string& folder, const std::string& forumPasswordHash) {
    const std::string& passphrase = config().secrets.credentialsPassphrase;
    const ForumFolder forum(folder);
    bool read = false;
    // The sealed password line is taken from the forum's passphrase file, which must already be
    // readable.
    const std::string sealedLine = readPrivateTextFile(forum.passphraseFile(), &read);
    if (!read) throw Error(privateReadError(forum.passphraseFile()));
    // The texts keep the form other members read; kept here, they are private files.
    const auto write = [&](const std::string& roleHash, const std::string& path) {
        // The first write that fails throws, so the viewer file is never written when the editor
        // file fails.
        if (Status s = writePrivateFile(path, sealBytes(passphrase, credentialPlaintext(roleHash, sealedLine))); !s.ok())
            throw Error(s.error());
    };
    write(editorRoleHash(forumPasswordHash), forum.editorCredentials());
    write(viewerRoleHash(forumPasswordHash), forum.viewerCredentials());
}

// A lone CR, a lone LF and CR LF each end one line. "a\r\nb\n" gives "a" and "b", since the loop
// ends once pos reaches the end, while "a\n\nb" keeps an empty middle line.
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
        // Emptied so that the field shows nothing after a malformed text.
        reading.fieldLines.clear();
        return reading;
    }
    reading.outcome = CredentialReading::Outcome::Accepted;
    // Only the role hash is trimmed; the sealed line is kept as it was.
    reading.roleHash = trim(reading.fieldLines[0]);
    reading.sealedPasswordLine = reading.fieldLines[1];
    return reading;
}

std::string memberPasswordFileText(const std::string& sealedPasswordLine) {
    return sealedPasswordLine + "\r\n";
}

}  // namespace corvada

namespace corvada {

Result<SavedCredentialTexts> saveCredentialTexts(const std::string& forumFolder, const std::string& forumId,
                                                 const std::string& targetFolder) {
    const ForumFolder forum(forumFolder);
    // Joins with one slash unless the folder already ends in one: "/tmp/x" and "f1" give
    // "/tmp/x/f1". An empty folder gives a bare relative name.
    const std::string base = targetFolder + (targetFolder.empty() || targetFolder.back() == '/' ? "" : "/") + forumId;
    const SavedCredentialTexts saved{base + "-editor-credentials.txt", base + "-viewer-credentials.txt"};
    // Both are read before either is written: a locked or missing text leaves no half pair.
    std::array<std::string, 2> texts;
    const std::array<std::string, 2> kept = {forum.editorCredentials(), forum.viewerCredentials()};
    for (size_t i = 0; i < kept.size(); ++i) {
        bool read = false;
        texts[i] = readPrivateFile(kept[i], &read);
        if (!read) return Result<SavedCredentialTexts>::failure(privateReadError(kept[i]));
    }
    const std::array<std::string, 2> targets = {saved.editorFile, saved.viewerFile};
    for (size_t i = 0; i < targets.size(); ++i) {
        // A replacement keeps the old file's mode: one readable by others is narrowed first.
        if (fileExists(targets[i])) ::chmod(targets[i].c_str(), 0600);
        // Targets are written in turn, so a failure on the viewer file leaves the editor file
        // already written.
        if (const Status written = replaceFileAtomically(targets[i], texts[i], 0600); !written.ok())
            return Result<SavedCredentialTexts>::failure(written.error());
    }
    return Result<SavedCredentialTexts>::success(saved);
}

}  // namespace corvada
