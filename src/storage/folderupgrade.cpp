#include "storage/folderupgrade.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <algorithm>

#include "storage/atomicfile.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

std::string markPath(const std::string& programFolder) {
    return ProgramFolder(programFolder).data() + "sealing.txt";
}

bool isRegular(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool endsWith(const std::string& name, const std::string& suffix) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The names in folder (ending in "/"), sorted; the siblings of a killed replacement are removed
// on the way, as they are never read.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (isAbandonedSibling(folder + name) && isRegular(folder + name)) {
            ::unlink((folder + name).c_str());
            continue;
        }
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void addFilesEndingIn(const std::string& folder, const std::string& suffix, std::vector<std::string>& files) {
    for (const std::string& name : namesIn(folder))
        if (endsWith(name, suffix) && isRegular(folder + name)) files.push_back(folder + name);
}

void addIfThere(const std::string& path, std::vector<std::string>& files) {
    if (isRegular(path)) files.push_back(path);
}

// Seals one plain file in place: whole before, whole after.
Status sealInPlace(const std::string& path, const unsigned char* key) {
    bool read = false;
    const std::string bytes = readFileBytes(path, &read);
    if (!read) return Status::failure("Cannot read file \"" + path + "\".");
    if (isPrivateSealed(bytes)) return Status::success();
    const auto sealed = sealPrivateBytes(key, bytes);
    if (!sealed) return Status::failure("Cannot write file \"" + path + "\": it could not be sealed.");
    return replaceFileAtomically(path, *sealed, 0600);
}

struct WipedKey {
    unsigned char bytes[PrivateKeyVault::kKeySize] = {};
    ~WipedKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

}  // namespace

std::vector<std::string> privateFilesOf(const std::string& programFolder) {
    const ProgramFolder program(programFolder);
    std::vector<std::string> files;
    (void)namesIn(program.data());  // only for the siblings a killed run left beside its mark
    addFilesEndingIn(program.hashes(), ".txt", files);
    // Notes, what they carry beside them, and the same kept by earlier versions (".composer").
    for (const char* ending : {".rtf", ".info", ".composer"}) addFilesEndingIn(program.scratchEdits(), ending, files);
    addIfThere(program.scratchDraftList(), files);
    for (const std::string& name : namesIn(program.forums())) {
        const ForumFolder forum = program.forum(name);
        struct stat st {};
        if (::lstat(withoutClosingSlash(forum.path()).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        (void)namesIn(forum.path());
        for (const std::string& path : {forum.passphraseFile(), forum.editorCredentials(), forum.viewerCredentials(),
                                        forum.seenPosts(), forum.lastRead(), forum.ownPosts(), forum.draftList(),
                                        forum.description()})
            addIfThere(path, files);
        // Drafts and what they carry beside them (tags, the post answered), also as earlier
        // versions kept it (".composer", ".reply").
        for (const char* ending : {".rtf", ".info", ".composer", ".reply"})
            addFilesEndingIn(forum.edits(), ending, files);
        addFilesEndingIn(forum.downloaded(), ".rtf", files);
    }
    return files;
}

bool conversionUnfinished(const std::string& programFolder) { return fileExists(markPath(programFolder)); }

Status beginConversion(const std::string& programFolder) {
    const std::string mark = markPath(programFolder);
    if (fileExists(mark)) return Status::success();
    return replaceFileAtomically(mark, "Private files are being sealed.\n", 0600);
}

Status convertProgramFolder(const std::string& programFolder, const ConversionProgress& progress) {
    WipedKey key;
    if (!PrivateKeyVault::copyKey(key.bytes))
        return Status::failure(
            "The program folder cannot be sealed: its key is not in memory (the folder is locked).");
    const std::string mark = markPath(programFolder);
    // The mark goes first, so that a start after a kill knows there is work left.
    if (Status s = beginConversion(programFolder); !s.ok()) return s;
    const std::vector<std::string> files = privateFilesOf(programFolder);
    for (size_t i = 0; i < files.size(); ++i) {
        if (Status s = sealInPlace(files[i], key.bytes); !s.ok()) return s;
        if (progress) progress(i + 1, files.size());
    }
    if (!deleteFile(mark)) return Status::failure("Cannot remove file \"" + mark + "\".");
    return Status::success();
}

}  // namespace corvada
