#pragma once
// Keeping a whole forum for offline reading: every post of the forum's local index that is not
// downloaded yet is downloaded, checked against its CID and unsealed, a few at a time. No
// widgets: the window action and corvadactl are front ends over it.
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace corvada {

struct KeepRequest {
    std::string programFolder, forumId, uhash;
    std::vector<std::string> gateways;  // tried in order for each post
    int parallel = 4;                   // downloads at once (at least 1)
    std::set<std::string> ignoredCids;  // posts marked ignored
    std::set<std::string> ignoredAuthors;
    // Told the path of each post as soon as it is in place, from the download threads.
    std::function<void(const std::string& path)> onKept;
};

struct KeepProgress {
    int done = 0;         // posts kept so far, those already there included
    int total = 0;        // posts to keep (ignored ones left out)
    long long bytes = 0;  // bytes of the posts downloaded in this run
};

struct FailedPost {
    std::string cid, title, reason;
    bool onDisk = false;  // it could not be written on this computer (a full disk, say)
};

namespace keep {

struct IndexUnreadable {
    std::string error;
};
struct Finished {
    int total = 0;          // posts to keep
    int alreadyKept = 0;    // there before this run
    int downloaded = 0;     // kept by this run
    int ignored = 0;        // passed over for an ignore mark
    long long bytes = 0;
    bool cancelled = false; // stopped before every post was tried
    std::vector<FailedPost> failed;  // still missing after the retry
};

}  // namespace keep

using KeepOutcome = std::variant<keep::IndexUnreadable, keep::Finished>;

// Reads the forum's index copy (the caller refreshes it first when it wants the newest) and
// keeps every post of it. A post that fails is tried once more after the others; a failure
// never stops the rest. cancel (may be null) is checked before each post is started: the posts
// under way are finished, so nothing half-written remains and the next run continues from
// there. onProgress is called from the download threads, one call at a time.
[[nodiscard]] KeepOutcome keepForumOffline(const KeepRequest& request,
                                           const std::atomic<bool>* cancel = nullptr,
                                           const std::function<void(const KeepProgress&)>& onProgress = {});

}  // namespace corvada
