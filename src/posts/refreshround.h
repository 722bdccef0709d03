#pragma once
// One background refresh round over the joined forums: each forum's index.txt is refreshed as
// the Refresh link does it (a tail when the service allows it), and its count of new posts is
// taken from the stored index and seen.txt before and after. No widgets, no dialogs: a forum
// whose refresh fails is only reported back.
#include <chrono>
#include <string>
#include <vector>

#include "posts/indexflow.h"
#include "posts/ownreplies.h"

namespace corvada {

struct ForumRoundResult {
    std::string forumId;
    bool failed = false;
    std::string error;     // why the refresh failed, for a quiet hint in the forum list
    int newPosts = 0;      // new to the member after the refresh
    int arrived = 0;       // of them, the ones this refresh brought
    // Of those, the replies to the member's own posts, per post.
    std::vector<OwnPostReplies> ownReplies = {};
    // What the refresh changed, for the forum open in the window to take in without reading
    // index.txt: after a tail answer (heldPosts > 0) the posts it added, five lines each, and
    // its header line; after a whole answer (heldPosts 0) index.txt holds it all.
    bool changed = false;
    std::size_t heldPosts = 0;
    std::string headerLine{};
    std::string newPostLines{};
};

class TransferControl;

// Why a refresh did not leave a current index, in words for a quiet hint; "" when it did.
std::string refreshFailureText(const RefreshOutcome& outcome);

// Refreshes forums in turn. Once control is cancelled the transfer under way ends (its
// index.txt as it was) and the rest are left untouched.
std::vector<ForumRoundResult> refreshForums(const std::string& programFolder,
                                            const std::string& uhash,
                                            const std::vector<std::string>& forumIds,
                                            TransferControl* control = nullptr);

// The interval between rounds: minutes spread by up to 20 % either way (unit in [0, 1) picks
// where), so that many members' refreshes do not fall in step. Zero when minutes is not
// positive: no rounds.
std::chrono::milliseconds jitteredInterval(int minutes, double unit);

// The notification's text: one "forum: N new posts" line per forum with arrivals, in order;
// "" when nothing arrived.
std::string arrivalsText(const std::vector<ForumRoundResult>& results);

// The replies among the arrivals that answer the member's own posts: one "2 replies to your
// post ‘…’" line per post, in order; "" when there are none.
std::string ownRepliesText(const std::vector<ForumRoundResult>& results);

}  // namespace corvada
