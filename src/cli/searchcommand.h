#pragma once
// corvadactl's search command, over the same index as the search window.
#include <string>

namespace corvada::cli {

struct SearchRequest {
    std::string forumId;  // "" for every forum and the notes ("defaults" for the notes alone)
    bool postsOnly = false;
    bool draftsOnly = false;
    std::string query;
};

// Searches the index of the program folder as the program keeps it (built from the files when it
// is new or was set aside), then prints one result per line, best first:
// forum id, title and snippet separated by tabs (matched words in [brackets]). Returns the exit
// status: 0 with results, 1 with none or when the index cannot be used.
int searchCommand(const SearchRequest& request);

}  // namespace corvada::cli
