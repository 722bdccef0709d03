#pragma once
#include <string>

namespace corvada {

// How many posts of a joined forum's stored index are new to the member (its seen.txt), without
// unsealing anything and without writing: a forum not loaded since joining counts none, as its
// first load will mark everything read.
int storedNewPostCount(const std::string& programFolder, const std::string& forumId);

}  // namespace corvada
