/*
 * Path helpers that route each forum file through ProgramFolder, the check a CID must pass before
 * it names a file, the text of a hash record, and ScratchFile's deletion.
 */
#include "posts/postfiles.h"

#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

bool isSafeCid(const std::string& cid) {
    if (cid.empty()) return false;
    for (unsigned char c : cid) {
        // Only ASCII letters and digits pass; reading bytes as unsigned char rejects every byte
        // above 127.
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

std::string indexFilePath(const std::string& programFolder, const std::string& forumId) {
    return ProgramFolder(programFolder).forum(forumId).indexFile();
}

std::string passphraseFilePath(const std::string& programFolder, const std::string& forumId) {
    return ProgramFolder(programFolder).forum(forumId).passphraseFile();
}

std::string downloadedDocumentPath(const std::string& programFolder, const std::string& forumId,
                                   const std::string& cid) {
    return ProgramFolder(programFolder).forum(forumId).downloadedDocument(cid);
}

std::string hashFilePath(const std::string& programFolder, const std::string& contentHash) {
    return ProgramFolder(programFolder).hashFile(contentHash);
}

std::string hashFileText(const std::string& title, const std::string& forumId) {
    // No newline follows the forum id.
    return "Title: " + title + "\n" + "Forum: " + forumId;
}

void ScratchFile::remove() {
    // An empty path deletes nothing.
    if (!path_.empty()) deleteFile(path_);
}

}  // namespace corvada
