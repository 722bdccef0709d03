#include "search/searchservice.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "search/indexsync.h"
#include "storage/localkey.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"

namespace corvada {

std::string searchIndexPath(const std::string& programFolder) {
    return ProgramFolder(programFolder).data() + "searchindex.sqlite";
}

std::string setAsideIndexPath(const std::string& programFolder) {
    return searchIndexPath(programFolder) + ".damaged";
}

namespace {

constexpr const char* kLockedFolder = "Search index: the program folder is locked";

// Every plain SQLite file begins so; a sealed one shows nothing of it.
bool beginsPlain(const std::string& path) {
    static constexpr char kHeader[16] = "SQLite format 3";
    char head[16] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(head, sizeof head) && std::memcmp(head, kHeader, sizeof head) == 0;
}

void removeIndexFiles(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}

// Opens the index file as the folder is protected: plain without a local key, its pages sealed
// under the key while the folder is unlocked, not at all while it is locked.
Result<std::unique_ptr<SearchIndex>> openIndexFile(const std::string& path, bool verify) {
    using R = Result<std::unique_ptr<SearchIndex>>;
    if (PrivateKeyVault::state() == PrivacyState::Unprotected) return SearchIndex::open(path, verify);
    unsigned char bytes[PrivateKeyVault::kKeySize];
    if (!PrivateKeyVault::copyKey(bytes)) return R::failure(kLockedFolder);
    const auto key = LocalKey::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
    OPENSSL_cleanse(bytes, sizeof bytes);
    return SearchIndex::openSealed(path, verify, *key);
}

// An index kept before the folder had its key (or set aside then) holds the words of every
// document in plain: once the folder is protected it goes, with its journal and log, and the
// index is built anew, sealed. It holds nothing that is not in the documents.
void removePlainIndex(const std::string& programFolder) {
    if (PrivateKeyVault::state() != PrivacyState::Unlocked) return;
    const std::string path = searchIndexPath(programFolder);
    struct stat st {};
    if (beginsPlain(path) || ::stat(path.c_str(), &st) != 0) removeIndexFiles(path);
    if (beginsPlain(setAsideIndexPath(programFolder))) std::remove(setAsideIndexPath(programFolder).c_str());
}

}  // namespace

Result<std::unique_ptr<SearchIndex>> openOrRenewIndex(const std::string& programFolder, bool verify,
                                                      bool* rebuilt) {
    using R = Result<std::unique_ptr<SearchIndex>>;
    // Without the key the file cannot be read, which says nothing about its state: it stays.
    if (PrivateKeyVault::state() == PrivacyState::Locked) return R::failure(kLockedFolder);
    removePlainIndex(programFolder);
    const std::string path = searchIndexPath(programFolder);
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
    if (rebuilt) *rebuilt = !existed;
    auto opened = openIndexFile(path, verify);
    if (opened.ok() || PrivateKeyVault::state() == PrivacyState::Locked) return opened;
    // Kept beside for a look at what went wrong; the next damaged one replaces it.
    std::rename(path.c_str(), setAsideIndexPath(programFolder).c_str());
    for (const char* suffix : {"-journal", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    if (rebuilt) *rebuilt = true;
    return openIndexFile(path, false);
}

SearchService::SearchService(std::string programFolder) : programFolder_(std::move(programFolder)) {}

SearchService::~SearchService() {
    stop_ = true;
    {
        std::lock_guard lock(changesMutex_);
        stopChanges_ = true;
    }
    changesWaiting_.notify_all();
    if (changer_.joinable()) changer_.join();
    wait();
}

void SearchService::documentChanged(const std::string& path) { tell({path}); }

void SearchService::forgetGoneForums() { tell({}); }

void SearchService::tell(Change change) {
    {
        std::lock_guard lock(changesMutex_);
        if (stopChanges_) return;
        changes_.push_back(std::move(change));
        if (!changer_.joinable()) changer_ = std::thread([this] { applyChanges(); });
    }
    changesWaiting_.notify_all();
}

void SearchService::flush() {
    std::unique_lock lock(changesMutex_);
    changesApplied_.wait(lock, [this] { return changes_.empty() && !applying_; });
}

void SearchService::applyChanges() {
    for (;;) {
        std::vector<Change> batch;
        {
            std::unique_lock lock(changesMutex_);
            changesWaiting_.wait(lock, [this] { return stopChanges_ || !changes_.empty(); });
            if (stopChanges_) {
                changes_.clear();
                changesApplied_.notify_all();
                return;
            }
            // Changes that came meanwhile (a forum kept offline post after post) go in one
            // transaction.
            batch.swap(changes_);
            applying_ = true;
        }
        applyBatch(batch);
        {
            std::lock_guard lock(changesMutex_);
            applying_ = false;
        }
        changesApplied_.notify_all();
    }
}

void SearchService::applyBatch(const std::vector<Change>& batch) {
    // Documents are read before the index is taken, so a search waits only for the writing.
    std::vector<DocumentChange> documents;
    bool forget = false;
    for (const Change& change : batch) {
        if (change.path.empty()) forget = true;
        else if (auto read = readDocumentChange(programFolder_, change.path)) documents.push_back(std::move(*read));
    }
    // Waits for a start-up check under way; with no index this session the change is left to
    // the next start-up check, and searches read the files meanwhile.
    std::lock_guard lock(mutex_);
    if (!index_ || (documents.empty() && !forget)) return;
    Status s = index_->begin();
    for (size_t i = 0; s.ok() && i < documents.size(); ++i) s = applyDocumentChange(*index_, documents[i]);
    if (s.ok() && forget) s = corvada::forgetGoneForums(*index_, programFolder_);
    if (s.ok()) s = index_->commit();
    if (!s.ok()) {
        // A change that failed on its own (a full disk) is left to the next start-up check.
        if (index_->damaged()) damaged_ = true;
        index_->rollback();
    }
}

void SearchService::close() {
    closed_ = true;
    stop_ = true;
    wait();
    stop_ = false;
    std::lock_guard lock(mutex_);
    index_.reset();
    checkedFolders_.clear();
    ready_ = false;
}

void SearchService::reopen() {
    closed_ = false;
    damaged_ = false;
    restart(false);
}

void SearchService::wait() {
    if (worker_.joinable()) worker_.join();
}

void SearchService::start() { restart(false); }

void SearchService::restart(bool setAside) {
    wait();
    ready_ = false;
    worker_ = std::thread([this, setAside] { run(setAside); });
}

IndexState SearchService::state() const { return {ready_, rebuilding_, done_, total_}; }

void SearchService::run(bool setAside) {
    std::lock_guard lock(mutex_);
    index_.reset();
    checkedFolders_.clear();
    // An index that opens but is found damaged while it is brought up to date is set aside and
    // built once more; one that fails otherwise (a lock held too long) is not used this session.
    if (!runOnce(setAside) && !stop_) runOnce(true);
}

bool SearchService::runOnce(bool setAside) {
    if (setAside) {
        const std::string path = searchIndexPath(programFolder_);
        std::rename(path.c_str(), setAsideIndexPath(programFolder_).c_str());
        std::remove((path + "-journal").c_str());
    }
    bool rebuilt = false;
    // No quick check here: it reads the whole file, seconds for a large index. Damage shows as a
    // failure of the update or of a search, which sets the file aside just the same.
    auto opened = openOrRenewIndex(programFolder_, false, &rebuilt);
    if (!opened.ok()) return true;  // no index this session: searches read the files
    index_ = std::move(opened.value());
    rebuilding_ = rebuilt;
    done_ = 0;
    total_ = 0;
    const auto synced = syncIndex(*index_, programFolder_, {}, [this](size_t done, size_t total) {
        done_ = done;
        total_ = total;
    }, &stop_);
    rebuilding_ = false;
    if (synced.ok() && !stop_) ready_ = true;
    const bool damaged = !synced.ok() && index_->damaged();
    if (!ready_) index_.reset();
    return !damaged;
}

std::optional<std::vector<IndexHit>> SearchService::search(const std::string& folder, const QString& text,
                                                           size_t snippets) {
    if (closed_) return std::nullopt;
    if (damaged_.exchange(false)) {
        restart(true);
        return std::nullopt;
    }
    if (!ready_ || folder.compare(0, programFolder_.size(), programFolder_) != 0) return std::nullopt;
    // A document saved or kept a moment ago is found by this search.
    flush();
    const std::string relative = folder.substr(programFolder_.size());
    {
        std::lock_guard lock(mutex_);
        if (!index_) return std::nullopt;
        // Posts are only ever added or removed as whole files, which changes their folder's time:
        // while it stands still, the thousands of kept posts need no look. Drafts are saved in
        // place by the editor, so their (small) folders are always looked over.
        const std::string posts = std::string(ForumFolder::kDownloadedName) + "/";
        const bool postsFolder = relative.size() >= posts.size() &&
                                 relative.compare(relative.size() - posts.size(), posts.size(), posts) == 0;
        struct stat st {};
        const int64_t folderTime = ::stat(folder.c_str(), &st) == 0
                                       ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
        const auto seen = checkedFolders_.find(relative);
        const bool unchanged = postsFolder && seen != checkedFolders_.end() && seen->second == folderTime;
        const auto synced = unchanged ? Result<SyncCounts>::success({})
                                      : syncIndex(*index_, programFolder_, {relative});
        if (synced.ok() && postsFolder) checkedFolders_[relative] = folderTime;
        if (synced.ok()) {
            auto found = index_->search(parseIndexQuery(text), relative, 0, snippets);
            if (found.ok()) return found.value();
        }
        // A search that failed on its own reads the files this once; only a damaged file is
        // set aside and built anew from every document.
        if (!index_->damaged()) return std::nullopt;
    }
    restart(true);
    return std::nullopt;
}

Result<std::vector<IndexHit>> searchIndexAsKept(const std::string& programFolder, const QString& text,
                                                const std::function<void()>& beforeReading) {
    using R = Result<std::vector<IndexHit>>;
    bool rebuilt = false;
    auto opened = openOrRenewIndex(programFolder, false, &rebuilt);
    if (!opened.ok()) return R::failure(opened.error());
    SearchIndex& index = *opened.value();
    if (rebuilt) {
        if (beforeReading) beforeReading();
        if (const auto synced = syncIndex(index, programFolder); !synced.ok()) return R::failure(synced.error());
    }
    return index.search(parseIndexQuery(text), "", 0, 200);
}

Status tellIndex(const std::string& programFolder, const std::vector<std::string>& paths) {
    if (paths.empty()) return Status::success();
    if (PrivateKeyVault::state() == PrivacyState::Locked) return Status::failure(kLockedFolder);
    removePlainIndex(programFolder);
    const std::string path = searchIndexPath(programFolder);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Status::success();
    auto opened = openIndexFile(path, false);
    if (!opened.ok()) return Status::failure(opened.error());
    SearchIndex& index = *opened.value();
    std::vector<DocumentChange> changes;
    for (const std::string& document : paths)
        if (auto change = readDocumentChange(programFolder, document)) changes.push_back(std::move(*change));
    Status s = index.begin();
    for (size_t i = 0; s.ok() && i < changes.size(); ++i) s = applyDocumentChange(index, changes[i]);
    if (s.ok()) s = index.commit();
    if (!s.ok()) index.rollback();
    return s;
}

}  // namespace corvada
