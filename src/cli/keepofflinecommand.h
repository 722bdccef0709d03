#pragma once
// corvadactl's keep-offline command, on the same keeping code as the window's action.
#include <string>

namespace corvada::cli {

// Refreshes the index of forum forumId (under the program folder) when the service answers,
// then downloads every post not yet kept, parallel at a time (0: the configured number).
// Progress goes to stderr. Returns the exit status: 0 when every post is kept, 1 otherwise.
int keepOfflineCommand(const std::string& forumId, int parallel);

}  // namespace corvada::cli
