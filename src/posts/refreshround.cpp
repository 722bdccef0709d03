/*
 * Runs one refresh round over a list of forums and turns its results into notification text.
 * refreshForums visits the forums in order. For each one it reads the stored new-post count and
 * stored index, fetches the forum's index, then reads the count again, so the difference is what
 * the fetch brought. A fetch that fails, or whose copy failed, keeps the earlier count and gets
 * its words from refreshFailureText. arrivalsText and ownRepliesText read only the results it
 * returns, and jitteredInterval sets the wait between rounds.
 */
#include "posts/refreshround.h"

#include <variant>

#include "posts/indexflow.h"
#include "posts/newpostcount.h"
#include "posts/storedindex.h"
#include "net/transfercontrol.h"
#include "platform/translation.h"

namespace corvada {

std::string refreshFailureText(const RefreshOutcome& outcome) {
    if (const auto* failed = std::get_if<refresh::TransportFailed>(&outcome)) return failed->error;
    if (const auto* unreadable = std::get_if<refresh::PassphraseUnreadable>(&outcome))
        return unreadable->error;
    if (std::holds_alternative<refresh::NoIndex>(outcome)) return translated("RefreshRound", "The service sent no index");
    if (std::holds_alternative<refresh::Cancelled>(outcome)) return translated("RefreshRound", "Stopped");
    // A Refreshed outcome gives its copyError, so a refresh whose copy succeeded yields "".
    if (const auto* done = std::get_if<refresh::Refreshed>(&outcome)) return done->copyError;
    return "";
}

std::vector<ForumRoundResult> refreshForums(const std::string& programFolder,
                                            const std::string& uhash,
                                            const std::vector<std::string>& forumIds,
                                            TransferControl* control) {
    std::vector<ForumRoundResult> results;
    for (const std::string& forumId : forumIds) {
        // Checked before each forum, so a cancel leaves results holding only the forums already
        // visited; a cancel during a fetch shows up in that fetch's outcome instead.
        if (control && control->cancelled()) break;
        ForumRoundResult r;
        r.forumId = forumId;
        // Both are read before the fetch rewrites the forum's files: the count is the baseline for
        // arrivals, and the held post count is kept for the reply lookup.
        const int before = storedNewPostCount(programFolder, forumId);
        const std::optional<StoredIndex> held = storedIndex(ProgramFolder(programFolder).forum(forumId));
        const RefreshOutcome outcome = fetchForumIndex(programFolder, forumId, uhash, control);
        const auto* done = std::get_if<refresh::Refreshed>(&outcome);
        // A Refreshed outcome whose copy failed counts as failed too, and newPosts then stays at
        // the count from before.
        if (!done || !done->copyError.empty()) {
            r.failed = true;
            r.error = refreshFailureText(outcome);
            r.newPosts = before;
        } else {
            r.newPosts = storedNewPostCount(programFolder, forumId);
            // Clamped at zero: 3 before and 5 after gives 2, but 5 before and 2 after gives 0
            // rather than -3.
            r.arrived = r.newPosts > before ? r.newPosts - before : 0;
            // Without a valid stored index before the fetch, 0 is passed as the held post count.
            if (r.arrived > 0) r.ownReplies = storedRepliesToOwnPosts(programFolder, forumId, held ? held->held.posts : 0);
            r.changed = !done->index.empty();
            r.heldPosts = done->heldPosts;
            r.newPostLines = done->newPostLines;
            r.headerLine = done->headerLine;
            // Falls back to the index's first line, cut at the first CR or LF: "H\r\nP…" gives
            // "H"; with no line break, the whole index.
            if (r.headerLine.empty()) r.headerLine = done->index.substr(0, done->index.find_first_of("\r\n"));
        }
        results.push_back(std::move(r));
    }
    return results;
}

std::chrono::milliseconds jitteredInterval(int minutes, double unit) {
    // Zero means no rounds. Example: 10 minutes with unit 0 gives 0.8 × 600000 = 480000 ms, unit
    // 0.5 gives 600000 ms, and unit just under 1 gives just under 720000 ms.
    if (minutes <= 0) return std::chrono::milliseconds(0);
    const double spread = 0.8 + 0.4 * unit;
    return std::chrono::milliseconds(static_cast<long long>(minutes * 60000.0 * spread));
}

std::string arrivalsText(const std::vector<ForumRoundResult>& results) {
    std::string text;
    for (const ForumRoundResult& r : results) {
        // Failed forums and forums with no arrivals get no line; lines are joined by LF, with none
        // trailing.
        if (r.failed || r.arrived <= 0) continue;
        if (!text.empty()) text += '\n';
        text += withValues(translated("RefreshRound", "%1: %n new post(s)", nullptr, r.arrived), {r.forumId});
    }
    return text;
}

std::string ownRepliesText(const std::vector<ForumRoundResult>& results) {
    std::string text;
    for (const ForumRoundResult& r : results)
        for (const OwnPostReplies& replies : r.ownReplies) text += (text.empty() ? "" : "\n") + ownPostRepliesText(replies);
    return text;
}

}  // namespace corvada
