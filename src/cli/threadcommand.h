#pragma once
// corvadactl's thread command: one conversation of a forum, from its stored index.
#include <string>

namespace corvada::cli {

// Prints the conversation the post cid belongs to, from its first post: one line per post in
// the order the threaded list shows them, indented two blanks per level (deep chains flattened
// as in the list), "title<TAB>author<TAB>date<TAB>CID". Returns 0, or 1 with the reason on
// stderr (the index not fetched, the post not listed).
int threadCommand(const std::string& programFolder, const std::string& forumId, const std::string& cid);

}  // namespace corvada::cli
