/*
 * Hands a sealed draft to an external editor through a plaintext copy in the scratch folder, then
 * seals the edits back. makeEditorCopy writes a sealed record holding the draft's path, then the
 * copy. sealBackEditorCopy writes the copy over the draft with writePrivateFile and removes both
 * files. At start-up, sealBackLeftEditorCopies finds the records left in the scratch folder by
 * their edit-….rtf.draft names. It seals back those whose draft lies under the given program
 * folder.
 */
#include "drafts/editorcopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/translation.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

constexpr const char* kCopyPrefix = "edit-";
constexpr const char* kCopySuffix = ".rtf";
constexpr const char* kRecordSuffix = ".draft";

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

Status copyFailed(const std::string& path, const std::string& why) {
    return Status::failure(withValues(
        translated("EditorCopy", "The draft could not be handed to the editor through \"%1\": %2"), {path, why}));
}

}  // namespace

bool editsThroughCopy() { return PrivateKeyVault::state() == PrivacyState::Unlocked; }

Result<EditorCopy> makeEditorCopy(const std::string& draftPath) {
    using R = Result<EditorCopy>;
    const std::string folder = scratchFolder();
    // With no scratch folder there is nowhere to put the copy, so the message names no path.
    if (folder.empty()) return R::failure(copyFailed("", translated("EditorCopy", "no private scratch folder")).error());
    bool read = false;
    const std::string bytes = readPrivateFile(draftPath, &read);
    if (!read) return R::failure(copyFailed(draftPath, translated("EditorCopy", "it cannot be read")).error());
    std::string pattern = folder + kCopyPrefix + "XXXXXX" + kCopySuffix;
    // mkstemps fills the six X's, keeps the last 4 characters (".rtf") as the suffix, and creates
    // the file exclusively, so an existing file is never reused.
    const int fd = mkstemps(pattern.data(), 4);  // the file 0600, in the 0700 folder
    if (fd < 0) return R::failure(copyFailed(folder, translated("EditorCopy", "no file can be made there")).error());
    ::close(fd);
    // The record path is the copy path plus ".draft". The start-up scan recognizes records by that
    // ending.
    EditorCopy copy{draftPath, pattern, pattern + kRecordSuffix};
    // The record first: a copy holding text always has one.
    Status s = writePrivateFile(copy.record, draftPath);
    // The copy holds plain bytes so that the editor can read it directly.
    if (s.ok()) s = writeTextFile(copy.copy, bytes);
    if (!s.ok()) {
        // Both deletions run whichever write failed, so a failed call leaves neither the empty
        // copy nor its record.
        deleteFile(copy.copy);
        deleteFile(copy.record);
        return R::failure(s.error());
    }
    return R::success(copy);
}

Status sealBackEditorCopy(const EditorCopy& copy) {
    bool read = false;
    const std::string bytes = readFileBytes(copy.copy, &read);
    // A copy that cannot be read, for example one the editor deleted, skips the write, and the
    // draft keeps its sealed content.
    if (read) {
        // A failed write returns before the deletions, so the copy and its record both stay for
        // the next start-up scan.
        if (const Status s = writePrivateFile(copy.draft, bytes); !s.ok()) return s;
    }
    deleteFile(copy.copy);
    deleteFile(copy.record);
    return Status::success();
}

std::vector<std::string> sealBackLeftEditorCopies(const std::string& programFolder,
                                                  std::vector<std::string>* failures) {
    std::vector<std::string> written;
    const std::string folder = scratchFolder();
    if (folder.empty() || programFolder.empty()) return written;
    std::vector<std::string> records;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // Only records are collected and each copy path is derived from its record, so a copy
            // without a record is never touched here.
            if (name.rfind(kCopyPrefix, 0) == 0 && endsWith(name, std::string(kCopySuffix) + kRecordSuffix))
                records.push_back(folder + name);
        }
        closedir(dir);
    }
    for (const std::string& record : records) {
        bool opened = false;
        // The record's content is the draft path that makeEditorCopy wrote.
        const std::string draft = readPrivateFile(record, &opened);
        // A record that does not open belongs to another folder's key (or the key is not in memory).
        if (!opened || draft.compare(0, programFolder.size(), programFolder) != 0) continue;
        // Removing ".draft" from the record path gives the copy path back.
        const EditorCopy copy{draft, record.substr(0, record.size() - std::string(kRecordSuffix).size()), record};
        // An empty copy is one the program was killed before filling: the draft stays as it was.
        const bool hadCopy = fileSize(copy.copy) > 0;
        // Deleting the empty copy makes sealBackEditorCopy find nothing to read, so it skips the
        // write and only removes the record.
        if (!hadCopy) deleteFile(copy.copy);
        if (const Status s = sealBackEditorCopy(copy); !s.ok()) {
            if (failures) failures->push_back(s.error());
        } else if (hadCopy) {
            written.push_back(draft);
        }
    }
    return written;
}

}  // namespace corvada
