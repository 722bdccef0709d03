#pragma once
// Bringing the search index up to date with the document files of a program folder: only files
// whose size or modification time changed are read again, files that are gone are dropped.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "search/searchindex.h"
#include "storage/status.h"

namespace corvada {

// The folders (relative to the program folder, ending in "/") whose documents are indexed: the
// notes, and every forum's drafts and downloaded posts.
std::vector<std::string> indexedFolders(const std::string& programFolder);

// True for a folder (relative, ending in "/") whose documents are indexed.
bool isIndexedFolder(const std::string& folder);

// One document read for the index, or found gone (present false).
struct DocumentChange {
    IndexedFile file;
    bool present = false;
    QString text;
};

// Reads the document at path (under programFolder); nothing for a path that is no indexed
// document. Runs without the index, so the reading need not hold it.
std::optional<DocumentChange> readDocumentChange(const std::string& programFolder, const std::string& path);
Status applyDocumentChange(SearchIndex& index, const DocumentChange& change);

// Drops every document of a forum whose folder is gone.
Status forgetGoneForums(SearchIndex& index, const std::string& programFolder);

// Called now and then while documents are read: how many are done of how many to read.
using IndexProgress = std::function<void(size_t done, size_t total)>;

struct SyncCounts {
    size_t read = 0;     // documents read and indexed
    size_t removed = 0;  // documents gone from the folder
    size_t unchanged = 0;
};

// Brings the index up to date with folders (relative to programFolder; all indexed folders when
// empty: then documents of folders that are gone are dropped too). stop ends the work between
// documents (what is done stays).
Result<SyncCounts> syncIndex(SearchIndex& index, const std::string& programFolder,
                             const std::vector<std::string>& folders = {},
                             const IndexProgress& progress = {},
                             const std::atomic<bool>* stop = nullptr);

}  // namespace corvada
