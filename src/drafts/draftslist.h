#pragma once
#include <string>
#include <vector>

#include "storage/status.h"

namespace corvada {

// Splits text into lines at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> splitLines(const std::string& text);

// A drafts list file: one entry per line, each followed by CR LF. An entry is a title, or "*"
// and the title when the draft is marked as posted.
std::string formatDraftsList(const std::vector<std::string>& entries);

// The drafts list file of the scratch pad (forum id "defaults") or of the open forum.
std::string draftsListPath(const std::string& programFolder, const std::string& currentForumId);

// Replaces entries with the lines of the file and returns true; returns false and leaves
// entries alone when the file does not exist or cannot be read. Lines are kept as written
// (a title may begin with a blank).
bool loadDraftsList(const std::string& path, std::vector<std::string>& entries);

// Replaces the file (a private file) with the entries; a failure carries the system's error
// text. A file that exists but cannot be opened now (the folder locked) is left as it is and
// the failure says why.
Status saveDraftsListFile(const std::string& path, const std::vector<std::string>& entries);

// The entries with their posted marks recomputed: every "*" is removed, and "*" is put back
// in front when the title equals one of the post titles, letter case ignored.
std::vector<std::string> markPosted(const std::vector<std::string>& entries,
                                    const std::vector<std::string>& postTitles);

// Index of the first entry equal to text with letter case ignored, or -1.
int indexOfIgnoringCase(const std::vector<std::string>& entries, const std::string& text);

}  // namespace corvada
