#pragma once
// corvadactl's refresh and new commands: the posts list's Refresh and what is new since the
// last visit, for scripts and for tests without a window.
#include <string>

namespace corvada::cli {

// Refreshes forum forumId's stored index as the Refresh link does (only the later posts when
// the service allows it) and prints "<posts> posts, <new> new, <bytes> bytes": the posts in
// the index, those new since the last visit, and the size of the index answer's body. Returns
// the exit status: 0, or 1 with the reason on stderr.
int refreshCommand(const std::string& programFolder, const std::string& forumId,
                   const std::string& uhash);

// Prints the titles of forum forumId's new posts, one a line, from the stored index; a reply
// to one of the member's own posts is followed by a tab and "reply to your post ‘<title>’".
// With markRead they are then marked read. Returns 0, or 1 with the reason on stderr.
int newPostsCommand(const std::string& programFolder, const std::string& forumId, bool markRead);

}  // namespace corvada::cli
