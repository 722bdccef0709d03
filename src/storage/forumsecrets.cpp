#include "storage/forumsecrets.h"

#include "storage/config.h"
#include "storage/error.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

namespace corvada {

// The secret is unsealed in memory: the forum passphrase never passes through a scratch file.
Result<std::string> readSealedText(const std::string& path) {
    bool readable = false;
    std::string plain;
    const std::string sealedText = readPrivateFile(path, &readable);
    // A file kept sealed under the local key is not corrupted while the folder is locked.
    if (!readable && isPrivateSealed(readFileBytes(path)))
        return Result<std::string>::failure(privateReadError(path));
    if (!readable || !unsealBytes(config().secrets.secretFilePassphrase, sealedText, &plain))
        return Result<std::string>::failure(kCorruptedForumFolder);
    // An archive without the member reads as empty text.
    return Result<std::string>::success(textFromBytes(plain));
}

void writeSealedText(const std::string& text, const std::string& path) {
    // The passphrase keeps the sealing peers know; the local key wraps the whole file.
    if (Status s = writePrivateFile(path, sealBytes(config().secrets.secretFilePassphrase, text)); !s.ok())
        throw Error(s.error());
}

Result<std::string> forumPasswordHash(const std::string& programFolder,
                                      const std::string& forumId) {
    auto passphrase = readSealedText(ProgramFolder(programFolder).forum(forumId).passphraseFile());
    if (!passphrase.ok()) return passphrase;
    return Result<std::string>::success(passwordHashOf(passphrase.value()));
}

std::string passwordHashOf(const std::string& passphrase) {
    return md5Hex(passphrase + config().secrets.passwordHashSalt);
}

}  // namespace corvada
