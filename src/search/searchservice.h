#pragma once
// The program's search index, kept on a worker thread: opened at start-up and brought up to date
// there, set aside and built anew when it is damaged or of an older layout. Until it is ready the
// window searches by reading the files, as it did before there was an index.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "search/searchindex.h"
#include "storage/status.h"

namespace corvada {

// Where the index of a program folder lives, and where a damaged one is set aside.
std::string searchIndexPath(const std::string& programFolder);
std::string setAsideIndexPath(const std::string& programFolder);

// Opens the index of programFolder; a file that is damaged or of an older layout is set aside and
// an empty index made in its place (rebuilt then tells so). While PrivateKeyVault holds the
// folder's key the index's pages are sealed under it, and a plain index found then is removed
// and made anew; while the folder is locked nothing opens (and nothing is set aside).
Result<std::unique_ptr<SearchIndex>> openOrRenewIndex(const std::string& programFolder, bool verify,
                                                      bool* rebuilt = nullptr);

struct IndexState {
    bool ready = false;       // searches use the index
    bool rebuilding = false;  // a damaged, old or missing index is being built from the files
    size_t done = 0;          // documents read so far of total
    size_t total = 0;
};

class SearchService {
public:
    explicit SearchService(std::string programFolder);
    ~SearchService();
    SearchService(const SearchService&) = delete;
    SearchService& operator=(const SearchService&) = delete;

    // Opens the index and brings it up to date on a worker thread.
    void start();
    IndexState state() const;
    const std::string& programFolder() const { return programFolder_; }
    // Waits until the worker has finished (for tests and tools).
    void wait();
    // The folder was locked: stops the worker, closes the index (wiping the key of its sealed
    // pages) and answers no search until reopen(). Changes told meanwhile are left to the look
    // over the files that reopen() makes.
    void close();
    // The folder was unlocked again: opens the index and brings it up to date, as start() does.
    void reopen();

    // A document (a path under the program folder) was saved, replaced or deleted: the index
    // follows at once on a thread of its own, without a look over its folder. Paths that are no
    // indexed document are passed over. Safe from any thread.
    void documentChanged(const std::string& path);
    // Forums (or their folders) found gone leave the index, on the same thread.
    void forgetGoneForums();
    // Waits until every change told so far is in the index (for tests and tools).
    void flush();

    // The visible-text search of one folder (a path as the search scope names it): brings that
    // folder's documents up to date, then asks the index. No value while the index is not ready, or
    // when it fails (when its file is damaged, it is set aside and rebuilt in the background): the
    // caller reads the files.
    std::optional<std::vector<IndexHit>> search(const std::string& folder, const QString& text,
                                                size_t snippets);

private:
    struct Change {
        std::string path;  // empty: forget gone forums
    };
    void run(bool setAside);
    void tell(Change change);
    void applyChanges();
    void applyBatch(const std::vector<Change>& batch);
    // False when the index was found damaged.
    bool runOnce(bool setAside);
    void restart(bool setAside);

    std::string programFolder_;
    mutable std::mutex mutex_;  // guards index_
    std::unique_ptr<SearchIndex> index_;
    std::map<std::string, int64_t> checkedFolders_;  // posts folders by their time when last looked over
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> rebuilding_{false};
    std::atomic<size_t> done_{0};
    std::atomic<size_t> total_{0};
    std::atomic<bool> damaged_{false};
    std::atomic<bool> closed_{false};  // a change found the file damaged: the next search sets it aside

    std::mutex changesMutex_;  // guards changes_, applying_ and stopChanges_
    std::condition_variable changesWaiting_, changesApplied_;
    std::vector<Change> changes_;
    bool applying_ = false;
    bool stopChanges_ = false;
    std::thread changer_;
};

// Searches every folder of programFolder's index as it stands: for corvadactl. Every writer of
// documents tells the index what it wrote, so the files are not looked over first (the program's
// start-up check catches files changed by others); an index that is new or was set aside (damaged,
// of an older layout) is built from the files first, after beforeReading. The first 200 results
// carry a snippet.
Result<std::vector<IndexHit>> searchIndexAsKept(const std::string& programFolder, const QString& text,
                                                const std::function<void()>& beforeReading = {});

// Puts the documents at paths (under programFolder) in its index as they are now, as
// SearchService::documentChanged does: for corvadactl's writers. Without an index file nothing is
// done (the first search builds it from the files).
Status tellIndex(const std::string& programFolder, const std::vector<std::string>& paths);

}  // namespace corvada
