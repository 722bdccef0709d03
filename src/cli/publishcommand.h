#pragma once
// corvadactl's publish command, on the same publish flow as the window's "Post!".
#include <string>

namespace corvada::cli {

struct PublishArguments {
    std::string forumId;
    std::string title;
    std::string tags;      // "a,b" as typed: blanks trimmed, empty entries dropped
    std::string filePath;  // the RTF document
};

// Publishes the file as a post of a forum joined in this program folder, as this computer.
// Prints the post's CID on stdout and returns 0, or prints the reason on stderr and returns 1.
int publishCommand(const PublishArguments& arguments);

}  // namespace corvada::cli
