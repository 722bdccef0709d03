#pragma once
// The full-text index of the visible text of posts, drafts and notes: one SQLite file (FTS5) per
// program folder. Documents are named by their folder (relative to the program folder, ending in
// "/") and file name. Failures come back as values; damaged() tells whether the file itself is
// damaged (then the caller builds it anew) or only the one request failed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "search/indexquery.h"
#include "storage/status.h"

struct sqlite3;

namespace corvada {

class LocalKey;
class SealedPages;
class Statement;

// A document file as the index last read it.
struct IndexedFile {
    std::string folder;
    std::string name;
    int64_t size = 0;
    int64_t mtimeNs = 0;
};

// A posts folder as the index last looked it over whole: its own modification time and how many
// entries it held. While both are the same, no file of it was added, removed or replaced.
struct FolderStamp {
    int64_t mtimeNs = 0;
    int64_t entries = 0;
    bool operator==(const FolderStamp&) const = default;
};

// Marks around a matched word in a snippet.
inline constexpr char kMatchStart = '\x01';
inline constexpr char kMatchEnd = '\x02';

// A document that matched, best first; snippet is UTF-8 text around the match with each matched
// word between kMatchStart and kMatchEnd (empty past the first results asked for).
struct IndexHit {
    std::string folder;
    std::string name;
    std::string snippet;
};

class SearchIndex {
public:
    // Raised whenever what the index stores changes shape; an index of another layout is rebuilt.
    static constexpr int kLayout = 3;

    // Opens the index at path, creating it (mode 0600) when there is no file. Fails for a file of
    // another layout or one SQLite cannot read; verify also runs SQLite's quick check.
    // sealedVfs: the name of a SealedPages VFS (storage/sealedpages.h) the file's pages are
    // sealed with, which must outlive the index; a file it cannot open counts as damaged.
    static Result<std::unique_ptr<SearchIndex>> open(const std::string& path, bool verify,
                                                     const char* sealedVfs = nullptr);
    // The same with the file's pages sealed under key, through a SealedPages VFS of the index's
    // own: the VFS and its copy of the key live exactly as long as the index.
    static Result<std::unique_ptr<SearchIndex>> openSealed(const std::string& path, bool verify,
                                                           const LocalKey& key);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Groups the changes that follow into one transaction (much faster for many documents).
    Status begin();
    Status commit();
    // Drops the changes since begin(); for a failure part-way.
    void rollback();

    // Adds or replaces a document with its visible text.
    Status put(const IndexedFile& file, const QString& text);
    Status remove(const std::string& folder, const std::string& name);
    // Every document under folderPrefix (a forum's folder, for instance).
    Status removeUnder(const std::string& folderPrefix);
    Result<std::vector<IndexedFile>> files();
    // The documents of one folder, and how many there are.
    Result<std::vector<IndexedFile>> files(const std::string& folder);
    Result<int64_t> count(const std::string& folder);
    // Every folder that holds a document.
    Result<std::vector<std::string>> folders();

    Result<std::map<std::string, FolderStamp>> folderStamps();
    Status setFolderStamp(const std::string& folder, const FolderStamp& stamp);
    Status forgetFolderStamp(const std::string& folder);

    // Matches beyond this many are not scored: the most recently indexed this many of them are
    // ranked, the rest follow newest first, so a word found in most documents costs no more to
    // rank in a large index than in a small one.
    static constexpr size_t kRankedMatches = 500;

    // The documents that match, best first, of folder (every folder when empty): at most limit
    // (0: all), the first `snippets` of them with a snippet.
    Result<std::vector<IndexHit>> search(const IndexQuery& query, const std::string& folder,
                                         size_t limit, size_t snippets);

    // Whether the last failure came from a damaged file (a page SQLite cannot read, a table gone),
    // not from a request that failed on its own (a lock held too long, a full disk).
    bool damaged() const { return damaged_; }

private:
    explicit SearchIndex(sqlite3* db);
    Status exec(const char* sql);
    // The text of a failure of the last call, noting whether it shows damage.
    std::string failed(const std::string& what, bool preparing = false);
    bool hasEveryTable();
    // A statement prepared once and reset for each use: adding a document runs several.
    Statement& cached(const char* sql);
    Status removeId(int64_t id);
    Result<std::vector<IndexedFile>> filesOf(Statement& select);
    Result<std::vector<IndexHit>> searchWords(const IndexQuery& query, const std::string& match,
                                              const std::string& where, const std::vector<std::string>& binds,
                                              size_t limit, size_t snippets);
    Result<std::vector<IndexHit>> searchSubstrings(const IndexQuery& query, const std::string& from,
                                                   const std::string& where, const std::vector<std::string>& binds,
                                                   bool rankByGrams, size_t limit, size_t snippets);
    std::unique_ptr<SealedPages> pages_;  // the VFS of a sealed index, closed after db_
    sqlite3* db_ = nullptr;
    bool damaged_ = false;
    std::map<const char*, std::unique_ptr<Statement>> statements_;
};

}  // namespace corvada
