#pragma once
#include <string>

namespace corvada {

// One post of a forum index, held by the open forum's ForumPosts.
struct TMyRec {
    std::string author;     // trimmed; containing "--" means the author is not disclosed
    std::string tags;       // whole tag line (comma separated), unsealed when it was sealed
    std::string title;      // untrimmed, unsealed when it was sealed
    std::string cid;        // as listed; checked before it names a file or an address
    std::string timestamp;  // as listed; parsed only when shown
    bool ignored = false;   // in memory only, while the forum stays open
    bool isNew = false;     // listed since the member last looked and not opened yet
};

}  // namespace corvada
