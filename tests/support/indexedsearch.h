#pragma once
// What the search index file itself holds, read through a connection of its own: shows that a
// change reached the index without any search (and so without the look over a folder that a
// search makes first).
#include <algorithm>
#include <string>
#include <vector>

#include <QString>

#include "search/searchindex.h"
#include "search/searchservice.h"

namespace corvada::test {

// The names of the documents of folder (relative to programFolder) that match query, sorted;
// "<unreadable>" when the index cannot be opened or searched.
inline std::vector<std::string> indexedNames(const std::string& programFolder, const std::string& folder,
                                             const char* query) {
    auto index = SearchIndex::open(searchIndexPath(programFolder), false);
    if (!index.ok()) return {"<unreadable>"};
    auto hits = index.value()->search(parseIndexQuery(QString::fromUtf8(query)), folder, 0, 0);
    if (!hits.ok()) return {"<unreadable>"};
    std::vector<std::string> names;
    for (const IndexHit& hit : hits.value()) names.push_back(hit.name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace corvada::test
