#pragma once
// corvadactl's publish and reply commands, on the same publish flow as the window's "Post!".
#include <string>

namespace corvada::cli {

struct PublishArguments {
    std::string forumId;
    std::string title;
    std::string tags;      // "a,b" as typed: blanks trimmed, empty entries dropped
    std::string filePath;  // the RTF document
    std::string parentCid;  // reply: the post it answers; "" for a post of its own
};

// Publishes the file as a post of a forum joined in this program folder, as this computer.
// Prints the post's CID on stdout and returns 0, or prints the reason on stderr and returns 1.
// With a parentCid the post is a reply (corvadactl reply): the post it answers must be listed
// in the forum's index (refreshed first when the stored one does not list it), and the reply's
// sealed tags carry the reference.
int publishCommand(const PublishArguments& arguments);

}  // namespace corvada::cli
