#pragma once
// Replies to the member's own posts, counted apart from other new posts so that a notification
// can name them ("2 replies to your post ‘…’"). No widgets.
#include <set>
#include <string>
#include <vector>

#include "posts/postrecord.h"
#include "posts/threads.h"

namespace corvada {

struct OwnPostReplies {
    std::string postCid, postTitle;  // the member's post
    int replies = 0;                 // its new direct replies, by content ids not the member's
    std::string firstReplyCid;       // the earliest of them: what a click on the notice shows
};

// For each of the member's posts (content ids in own) with new replies listed from position
// from on, in the order of its first such reply. threads must have threaded posts.
std::vector<OwnPostReplies> newRepliesToOwnPosts(const std::vector<TMyRec>& posts, const Threads& threads,
                                                 const std::set<std::string>& own, std::size_t from = 0);

// The same from a joined forum's stored index (its tags unsealed) and what the member has read
// (seen.txt), without writing anything, counting only replies listed from position from on
// (those a refresh brought). A forum where the member has published nothing is not read.
std::vector<OwnPostReplies> storedRepliesToOwnPosts(const std::string& programFolder, const std::string& forumId,
                                                    std::size_t from = 0);

// "2 replies to your post ‘<title>’", translated.
std::string ownPostRepliesText(const OwnPostReplies& replies);

}  // namespace corvada
