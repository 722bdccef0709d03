#include "search/indexsync.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QByteArray>
#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/rtf/rtf.h"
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

std::string key(const std::string& folder, const std::string& name) { return folder + '\n' + name; }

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

Result<SyncCounts> syncIndex(SearchIndex& index, const std::string& programFolder,
                             const std::vector<std::string>& folders, const IndexProgress& progress,
                             const std::atomic<bool>* stop) {
    using R = Result<SyncCounts>;
    const bool everything = folders.empty();
    const std::vector<std::string> scope = everything ? indexedFolders(programFolder) : folders;
    auto known = index.files();
    if (!known.ok()) return R::failure(known.error());
    std::unordered_map<std::string, const IndexedFile*> stale;
    for (const IndexedFile& f : known.value())
        if (everything || std::find(scope.begin(), scope.end(), f.folder) != scope.end())
            stale.emplace(key(f.folder, f.name), &f);

    SyncCounts counts;
    std::vector<IndexedFile> toRead;
    for (const std::string& folder : scope) {
        for (IndexedFile& now : documentsIn(programFolder, folder)) {
            const auto it = stale.find(key(folder, now.name));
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
    }
    std::sort(toRead.begin(), toRead.end(),
              [](const IndexedFile& a, const IndexedFile& b) { return std::tie(a.folder, a.name) < std::tie(b.folder, b.name); });
    if (toRead.empty() && stale.empty()) return R::success(counts);

    // Changes go in batches: one transaction each, so a stop or a crash keeps what was done.
    constexpr size_t kBatch = 256;
    if (const Status s = index.begin(); !s.ok()) return R::failure(s.error());
    for (const auto& [k, f] : stale) {
        if (const Status s = index.remove(f->folder, f->name); !s.ok()) return R::failure(s.error());
        ++counts.removed;
    }
    for (size_t i = 0; i < toRead.size(); ++i) {
        if (stop && stop->load()) break;
        const IndexedFile& f = toRead[i];
        bool ok = false;
        const std::string bytes = readFileBytes(programFolder + f.folder + f.name, &ok);
        if (ok) {
            const QString text = rtfVisibleText(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
            if (const Status s = index.put(f, text); !s.ok()) return R::failure(s.error());
            ++counts.read;
        }
        if ((i + 1) % kBatch == 0) {
            if (const Status s = index.commit(); !s.ok()) return R::failure(s.error());
            if (progress) progress(i + 1, toRead.size());
            if (const Status s = index.begin(); !s.ok()) return R::failure(s.error());
        }
    }
    if (const Status s = index.commit(); !s.ok()) return R::failure(s.error());
    if (progress) progress(toRead.size(), toRead.size());
    return R::success(counts);
}

}  // namespace corvada
