#pragma once
// Keeping new posts before the member clicks them: after a refresh, the posts new to the member
// and not kept yet are downloaded, checked against their CID and unsealed a few at a time,
// within a budget of bytes a day. No widgets and no dialogs: a post that fails is left for a
// click or a later round.
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "posts/offline/postkeeping.h"
#include "posts/postrecord.h"

namespace corvada {

class TransferControl;

struct PrefetchItem {
    std::string forumId;
    TMyRec post;
};

// The posts of a forum's stored index that are new to the member (its seen.txt) and not kept
// yet, first new first, each content id once. Reads only; none for a forum not loaded since
// joining (its first load marks everything read) or whose passphrase cannot be read.
std::vector<TMyRec> newPostsNotKept(const std::string& programFolder, const std::string& forumId);

// Stops a prefetch from any thread: the downloads under way end at once, and none is left
// half-written.
class PrefetchStop {
public:
    void stop();
    bool stopped() const { return stopped_.load(); }
    // The prefetch's own: a download under way that stop() cancels. False when already stopped.
    bool enter(TransferControl* control);
    void leave(TransferControl* control);

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::set<TransferControl*> running_;
};

struct PrefetchRequest {
    std::string programFolder, uhash;
    std::vector<std::string> gateways;  // tried in order for each post
    int parallel = 2;                   // downloads at once (at least 1)
    // No post is started once this many bytes were downloaded (those under way finish, so a run
    // ends at most parallel posts beyond it); 0 or less starts none.
    long long budgetBytes = 0;
    // Takes a post for this run: false when it is being kept elsewhere (a click) and is passed
    // over. release() follows every claim that returned true. Both may be empty.
    std::function<bool(const PrefetchItem&)> claim;
    std::function<void(const PrefetchItem&)> release;
    // Told how each post ended, from the download threads, one call at a time.
    std::function<void(const PrefetchItem&, const PostKept&)> onDone;
};

struct PrefetchResult {
    int kept = 0;
    int failed = 0;
    long long bytes = 0;
    bool budgetReached = false;  // posts were left for the budget
    bool stopped = false;        // posts were left for a stop
};

// Keeps items in order (a post kept meanwhile is passed over).
PrefetchResult prefetchPosts(const PrefetchRequest& request, const std::vector<PrefetchItem>& items,
                             PrefetchStop* stop = nullptr);

// The day (UTC, days since 1970) of a Unix time.
long long prefetchDay(long long unixTime);
// The bytes prefetched on day, as programFolder's data/prefetch.txt keeps them (0 for any other
// day); add() counts more.
long long prefetchedOn(const std::string& programFolder, long long day);
void addPrefetched(const std::string& programFolder, long long day, long long bytes);

}  // namespace corvada
