#pragma once
#include <string>
#include <vector>

namespace corvada {

// programFolder + "data/forums/": the parent of every forum folder.
std::string forumsFolder(const std::string& programFolder);

// programFolder + "data/forums/" + id + "/". Callers pass ids that passed the letters-and-digits
// rule or that came from listForums, so an id never leaves the forums folder.
std::string forumFolder(const std::string& programFolder, const std::string& forumId);

// When folder is missing: creates it and then the two sub-folders inside it. An existing folder
// is left alone (missing sub-folders are not added). Failures are not reported: later writes
// into the folder report them.
void createForumFolder(const std::string& folder, const std::string& firstSubFolder,
                       const std::string& secondSubFolder);

// Names under the forums folder that have no extension (no "."), folders and plain files alike,
// in the order the file system gives them. Hidden entries (starting with ".") are skipped.
std::vector<std::string> listForums(const std::string& programFolder);

// Both credential files exist: this computer created the forum.
bool isCreatorFolder(const std::string& folder);

}  // namespace corvada
