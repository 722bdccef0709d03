/*
 * Runs the command-line keep-offline action: it refreshes the forum's index, downloads the posts
 * through keepForumOffline with progress lines on stderr, then tells the search index which files
 * were kept. A refresh that fails only warns, so the stored index is used instead. Kept paths are
 * collected by the request's onKept callback into a vector guarded by a mutex, so calls from more
 * than one thread at once do not race. The search index is told before the outcome is examined, so
 * it also hears of any kept paths when the outcome is IndexUnreadable.
 */
#include "cli/keepofflinecommand.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/machineidentity.h"
#include "posts/indexflow.h"
#include "posts/offline/keepforum.h"
#include "posts/offline/keeprequest.h"
#include "search/searchservice.h"
#include "storage/config.h"
#include "storage/workspace.h"

namespace corvada::cli {
namespace {

// A stale index copy still names posts worth keeping, so a failed refresh only warns.
void refreshIndex(const std::string& forumId, const std::string& uhash) {
    try {
        // Refreshed returns quietly; TransportFailed warns with its error text; any other
        // alternative falls through to the warning that the service gave no index.
        const RefreshOutcome refreshed = fetchForumIndex(programFolder(), forumId, uhash);
        if (std::holds_alternative<refresh::Refreshed>(refreshed)) return;
        if (const auto* failed = std::get_if<refresh::TransportFailed>(&refreshed)) {
            std::fprintf(stderr, "The index could not be refreshed (%s); using the copy on this computer\n",
                         failed->error.c_str());
            return;
        }
        std::fprintf(stderr, "The service gave no index of %s; using the copy on this computer\n",
                     forumId.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The index could not be refreshed (%s); using the copy on this computer\n",
                     e.what());
    }
}

}  // namespace

int keepOfflineCommand(const std::string& forumId, int parallel) {
    // One machine identity serves both the refresh and the keep request.
    const std::string uhash = computeMachineIdentity();
    refreshIndex(forumId, uhash);

    KeepRequest request = keepRequestFor(programFolder(), forumId, uhash, config(), parallel);
    // The search index learns of the posts kept, as the window tells it: searches do not look
    // over the files.
    std::mutex keptMutex;
    std::vector<std::string> kept;
    request.onKept = [&](const std::string& path) {
        const std::lock_guard lock(keptMutex);
        kept.push_back(path);
    };
    const KeepOutcome outcome = keepForumOffline(request, nullptr, [](const KeepProgress& p) {
        std::fprintf(stderr, "%d/%d posts kept, %lld bytes downloaded\n", p.done, p.total, p.bytes);
    });
    // A failure here is only a warning: the exit status depends on the keep outcome alone.
    if (const Status told = tellIndex(request.programFolder, kept); !told.ok())
        std::fprintf(stderr, "The search index could not learn of the posts kept (%s)\n", told.error().c_str());
    if (const auto* unreadable = std::get_if<keep::IndexUnreadable>(&outcome)) {
        std::fprintf(stderr, "corvadactl: %s\n", unreadable->error.c_str());
        return 1;
    }
    // With IndexUnreadable handled above, Finished is read directly; std::get throws
    // std::bad_variant_access if the outcome holds any other alternative.
    const auto& done = std::get<keep::Finished>(outcome);
    for (const FailedPost& f : done.failed)
        std::fprintf(stderr, "Not kept: %s (%s): %s\n", f.title.c_str(), f.cid.c_str(), f.reason.c_str());
    // Already kept and newly downloaded posts are added for the first count: with alreadyKept 5,
    // downloaded 3 and total 10 the line starts "8 of 10 posts kept (3 downloaded now".
    std::printf("%d of %d posts kept (%d downloaded now, %lld bytes); %d ignored; %zu failed\n",
                done.alreadyKept + done.downloaded, done.total, done.downloaded, done.bytes,
                done.ignored, done.failed.size());
    // Ignored posts do not affect the status; any failed post or a cancellation gives 1.
    return done.failed.empty() && !done.cancelled ? 0 : 1;
}

}  // namespace corvada::cli
