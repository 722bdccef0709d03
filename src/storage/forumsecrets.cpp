#include "storage/forumsecrets.h"

#include "storage/config.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "storage/userdialogs.h"
#include "storage/waitcursor.h"

namespace corvada {

namespace {

const char kCorruptedFolder[] = "Sorry. This forum folder is corrupted";

}  // namespace

// The secret is unsealed in memory: the forum passphrase never passes through a scratch file.
std::string readSealedText(const std::string& path) {
    bool readable = false;
    std::string plain;
    bool opened = false;
    {
        BusyCursor busy;
        const std::string sealedText = readFileBytes(path, &readable);
        opened = readable && unsealBytes(config().secrets.secretFilePassphrase, sealedText, &plain);
    }
    if (!opened) {
        dialogs().message(kCorruptedFolder);
        return "";
    }
    return textFromBytes(plain);  // an archive without the member reads as empty text
}

void writeSealedText(const std::string& text, const std::string& path) {
    BusyCursor busy;
    sealBytesToFile(config().secrets.secretFilePassphrase, text, path);
}

std::string forumPasswordHash(const std::string& programFolder, const std::string& forumId) {
    return passwordHashOf(
        readSealedText(ProgramFolder(programFolder).forum(forumId).passphraseFile()));
}

std::string passwordHashOf(const std::string& passphrase) {
    return md5Hex(passphrase + config().secrets.passwordHashSalt);
}

}  // namespace corvada
