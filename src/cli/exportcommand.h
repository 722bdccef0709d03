#pragma once
// corvadactl's export command, on the same export code as the window's Export action.
#include <string>

namespace corvada::cli {

// Exports the downloaded posts of the forum forumId (under the program folder) to the folder
// target, with one PDF of the whole forum when pdf is not "". Returns the exit status: 0 when
// everything was written, 1 otherwise.
int exportCommand(const std::string& forumId, const std::string& target, const std::string& pdf);

}  // namespace corvada::cli
