#include "cli/credentialscommand.h"

#include <sys/stat.h>

#include "cli/commandline.h"
#include "storage/atomicfile.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada::cli {

int credentialsCommand(const std::string& programFolder, const std::string& forumId, bool editor,
                       const std::string& outFile) {
    const ForumFolder forum = ProgramFolder(programFolder).forum(forumId);
    const std::string path = editor ? forum.editorCredentials() : forum.viewerCredentials();
    if (!fileExists(path))
        return failure("forum " + forumId + " has no " + (editor ? "editor" : "viewer") +
                       " credential text here (only its creator keeps one)");
    bool read = false;
    const std::string text = readPrivateFile(path, &read);
    if (!read) return failure(privateReadError(path));
    if (outFile.empty()) {
        print(text);
        return kOk;
    }
    // The copy is sealed only with the shared passphrase: it stays the member's own until handed
    // out. An existing file is narrowed first, as a replacement keeps the old file's mode.
    if (fileExists(outFile)) ::chmod(outFile.c_str(), 0600);
    if (const Status written = replaceFileAtomically(outFile, text, 0600); !written.ok())
        return failure(written.error());
    return kOk;
}

}  // namespace corvada::cli
