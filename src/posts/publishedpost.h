#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "posts/postrecord.h"
#include "storage/programfolder.h"
#include "storage/status.h"

namespace corvada {

// The content ids of the complete post groups of an index text, in index order.
std::vector<std::string> indexContentIds(std::string_view indexText);

// Row in listed of the post a publication titled title added: the last post with that title
// whose content id the index before (cidsBefore) did not list; else the last new post; else the
// last post with that title; -1 when there is none of these.
int publishedPostRow(const std::vector<std::string>& cidsBefore,
                     const std::vector<const TMyRec*>& listed, const std::string& title);

// The member's own posts in a forum, known by content id: publishing records each in the
// forum's published.txt (private, one id a line), so that replies to them can be told apart.
// Posts published before that record was kept are not known. A missing file knows none.
std::set<std::string> ownPostCids(const ForumFolder& folder);
Status recordOwnPost(const ForumFolder& folder, const std::string& cid);

}  // namespace corvada
