#include "search/indexsync.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QByteArray>
#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <time.h>
#include <tuple>
#include <unordered_map>

#include "platform/rtf/rtf.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The regular *.rtf files of a folder with their size and time: one fstatat each, as the
// start-up check runs this over every document.
std::vector<IndexedFile> documentsIn(const std::string& root, const std::string& folder) {
    std::vector<IndexedFile> files;
    DIR* dir = opendir((root + folder).c_str());
    if (!dir) return files;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() < 5 || name.substr(name.size() - 4) != ".rtf") continue;
        struct stat st {};
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back({folder, std::string(name), st.st_size,
                         int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    closedir(dir);
    return files;
}

}  // namespace

std::vector<std::string> indexedFolders(const std::string& programFolder) {
    const ProgramFolder root(programFolder);
    const std::string rootPath = root.root();
    std::vector<std::string> folders{root.scratchEdits().substr(rootPath.size())};
    for (const std::string& forum : subfolders(root.forums())) {
        const ForumFolder f = root.forum(forum);
        folders.push_back(f.edits().substr(rootPath.size()));
        folders.push_back(f.downloaded().substr(rootPath.size()));
    }
    return folders;
}

bool isIndexedFolder(const std::string& folder) {
    const ProgramFolder relative("");
    if (folder == relative.scratchEdits()) return true;
    const std::string forums = relative.forums();
    if (folder.compare(0, forums.size(), forums) != 0) return false;
    const size_t slash = folder.find('/', forums.size());
    if (slash == std::string::npos || slash == forums.size()) return false;
    const ForumFolder forum = relative.forum(folder.substr(forums.size(), slash - forums.size()));
    return folder == forum.edits() || folder == forum.downloaded();
}

std::optional<DocumentChange> readDocumentChange(const std::string& programFolder, const std::string& path) {
    if (path.compare(0, programFolder.size(), programFolder) != 0) return std::nullopt;
    const std::string relative = path.substr(programFolder.size());
    const size_t slash = relative.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    DocumentChange change;
    change.file.folder = relative.substr(0, slash + 1);
    change.file.name = relative.substr(slash + 1);
    const std::string& name = change.file.name;
    if (!isIndexedFolder(change.file.folder) || name.size() < 5 || name.substr(name.size() - 4) != ".rtf")
        return std::nullopt;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return change;  // gone
    bool ok = false;
    const std::string bytes = readPrivateFile(path, &ok);
    if (!ok) return change;
    change.present = true;
    change.file.size = st.st_size;
    change.file.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    change.text = rtfVisibleText(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    return change;
}

Status applyDocumentChange(SearchIndex& index, const DocumentChange& change) {
    return change.present ? index.put(change.file, change.text) : index.remove(change.file.folder, change.file.name);
}

Status forgetGoneForums(SearchIndex& index, const std::string& programFolder) {
    const auto folders = index.folders();
    if (!folders.ok()) return Status::failure(folders.error());
    for (const std::string& folder : folders.value()) {
        if (folderExists(programFolder + folder)) continue;
        if (const Status s = index.removeUnder(folder); !s.ok()) return s;
        if (const Status s = index.forgetFolderStamp(folder); !s.ok()) return s;
    }
    return Status::success();
}

namespace {

bool isPostsFolder(const std::string& folder) {
    const std::string posts = std::string(ForumFolder::kDownloadedName) + "/";
    return folder.size() >= posts.size() && folder.compare(folder.size() - posts.size(), posts.size(), posts) == 0;
}

// A folder's own time and its number of entries: one stat and one read of the folder, no stat
// of what is in it.
std::optional<FolderStamp> stampOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    DIR* dir = opendir(path.c_str());
    if (!dir) return std::nullopt;
    int64_t entries = 0;
    while (readdir(dir)) ++entries;
    closedir(dir);
    return FolderStamp{int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, entries};
}

int64_t nowNs() {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A folder changed this close to the look may change again within the same tick of the file
// system's clock without its time moving: it is looked over whole once more next time.
constexpr int64_t kSettledNs = 2'000'000'000;

}  // namespace

Result<SyncCounts> syncIndex(SearchIndex& index, const std::string& programFolder,
                             const std::vector<std::string>& folders, const IndexProgress& progress,
                             const std::atomic<bool>* stop) {
    using R = Result<SyncCounts>;
    const bool everything = folders.empty();
    const std::vector<std::string> scope = everything ? indexedFolders(programFolder) : folders;
    const auto stamps = index.folderStamps();
    if (!stamps.ok()) return R::failure(stamps.error());
    const int64_t lookedAt = nowNs();

    SyncCounts counts;
    std::vector<IndexedFile> toRead, gone;
    std::vector<std::string> goneFolders;
    std::vector<std::pair<std::string, std::optional<FolderStamp>>> newStamps;
    if (everything) {
        const auto known = index.folders();
        if (!known.ok()) return R::failure(known.error());
        for (const std::string& folder : known.value())
            if (std::find(scope.begin(), scope.end(), folder) == scope.end()) goneFolders.push_back(folder);
    }
    for (const std::string& folder : scope) {
        // Every writer of a posts folder puts whole files in place by renaming them, which moves
        // the folder's time: while time and entry count stand still, its files need no look.
        // Drafts are saved in place by the editor, so their (small) folders are always looked over.
        const auto stamp = isPostsFolder(folder) ? stampOf(programFolder + folder) : std::nullopt;
        const auto before = stamps.value().find(folder);
        const bool hadStamp = before != stamps.value().end();
        if (stamp && hadStamp && before->second == *stamp) {
            const auto n = index.count(folder);
            if (!n.ok()) return R::failure(n.error());
            counts.unchanged += size_t(n.value());
            continue;
        }
        const auto known = index.files(folder);
        if (!known.ok()) return R::failure(known.error());
        std::unordered_map<std::string, const IndexedFile*> stale;
        for (const IndexedFile& f : known.value()) stale.emplace(f.name, &f);
        for (IndexedFile& now : documentsIn(programFolder, folder)) {
            const auto it = stale.find(now.name);
            if (it != stale.end()) {
                const bool same = it->second->size == now.size && it->second->mtimeNs == now.mtimeNs;
                stale.erase(it);
                if (same) {
                    ++counts.unchanged;
                    continue;
                }
            }
            toRead.push_back(std::move(now));
        }
        for (const auto& [name, f] : stale) gone.push_back(*f);
        if (stamp && stamp->mtimeNs < lookedAt - kSettledNs) newStamps.emplace_back(folder, stamp);
        else if (hadStamp) newStamps.emplace_back(folder, std::nullopt);
    }
    // In the order the files were last written, so that newer documents have higher ids: the
    // search hands its matches beyond the ranked ones newest first.
    std::sort(toRead.begin(), toRead.end(), [](const IndexedFile& a, const IndexedFile& b) {
        return std::tie(a.mtimeNs, a.folder, a.name) < std::tie(b.mtimeNs, b.folder, b.name);
    });
    if (toRead.empty() && gone.empty() && goneFolders.empty() && newStamps.empty()) return R::success(counts);

    // Changes go in batches: one transaction each, so a stop or a crash keeps what was done.
    constexpr size_t kBatch = 256;
    if (const Status s = index.begin(); !s.ok()) return R::failure(s.error());
    for (const std::string& folder : goneFolders) {
        if (const Status s = index.removeUnder(folder); !s.ok()) return R::failure(s.error());
        if (const Status s = index.forgetFolderStamp(folder); !s.ok()) return R::failure(s.error());
    }
    for (const IndexedFile& f : gone) {
        if (const Status s = index.remove(f.folder, f.name); !s.ok()) return R::failure(s.error());
        ++counts.removed;
    }
    // A stamp that no longer holds goes before any file is read: a stop part-way must not leave
    // the folder looking up to date.
    for (const auto& [folder, stamp] : newStamps)
        if (const Status s = index.forgetFolderStamp(folder); !s.ok()) return R::failure(s.error());
    bool stopped = false;
    std::vector<std::string> unread;  // folders with a file that could not be read: no stamp
    for (size_t i = 0; i < toRead.size(); ++i) {
        if (stop && stop->load()) {
            stopped = true;
            break;
        }
        const IndexedFile& f = toRead[i];
        bool ok = false;
        const std::string bytes = readPrivateFile(programFolder + f.folder + f.name, &ok);
        if (ok) {
            const QString text = rtfVisibleText(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
            if (const Status s = index.put(f, text); !s.ok()) return R::failure(s.error());
            ++counts.read;
        } else {
            unread.push_back(f.folder);
        }
        if ((i + 1) % kBatch == 0) {
            if (const Status s = index.commit(); !s.ok()) return R::failure(s.error());
            if (progress) progress(i + 1, toRead.size());
            if (const Status s = index.begin(); !s.ok()) return R::failure(s.error());
        }
    }
    if (!stopped)
        for (const auto& [folder, stamp] : newStamps)
            if (stamp && std::find(unread.begin(), unread.end(), folder) == unread.end())
                if (const Status s = index.setFolderStamp(folder, *stamp); !s.ok()) return R::failure(s.error());
    if (const Status s = index.commit(); !s.ok()) return R::failure(s.error());
    if (progress) progress(toRead.size(), toRead.size());
    return R::success(counts);
}

}  // namespace corvada
