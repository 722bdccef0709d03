#pragma once
// Where an opened forum lands: the first new post, else the one the member read last, else the
// newest. The post read last is kept in a small private file beside seen.txt (lastread.txt), so
// the next start lands where this one left off. No widgets.
#include <string>

#include "posts/forumposts.h"

namespace corvada {

// The row to select and show: the first listed new post, else the listed post with content id
// lastReadCid, else the last row; -1 when nothing is listed.
int landingRow(const ForumPosts& posts, const std::string& lastReadCid);

// The content id the forum folder (ending in "/") remembers as read last; "" when none (or the
// file holds anything but one content id).
std::string lastReadPost(const std::string& forumFolder);
// Remembers cid as read last. A file that cannot be written costs only the landing: not
// reported.
void rememberLastRead(const std::string& forumFolder, const std::string& cid);

}  // namespace corvada
