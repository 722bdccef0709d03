/*
 * Implements the refresh and new commands. refreshCommand fetches the forum's index from the
 * service, turns each outcome other than a stored Refreshed into a message and exit status 1, then
 * reads the refreshed index by content id only so SeenPosts can note the load, save its list and
 * count what is new. newPostsCommand works from the stored index alone: it unseals the forum's
 * passphrase to read full records with titles and, when the member has posts of their own, builds
 * threads so new replies to those posts are marked. The seen list is saved after each listing,
 * whether or not the posts are marked read.
 */
#include "cli/refreshcommand.h"

#include <cstdio>
#include <set>
#include <variant>
#include <vector>

#include "posts/forumindex.h"
#include "posts/indexflow.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "posts/seenposts.h"
#include "posts/threads.h"
#include "storage/programfolder.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

namespace corvada::cli {
namespace {

// Prints the reason with the program's prefix and returns exit status 1.
int failed(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n", why.c_str());
    return 1;
}

// What the service's refusal to answer means for a member.
std::string noIndexText(const std::string& forumId) {
    return "There is a problem accessing this Forum: [" + forumId +
           "]. Are you sure, you are member of that forum?";
}

// The records of an index by content id only: enough to tell what is new.
std::vector<TMyRec> postsById(const std::string& indexText) {
    // Each record gets only its cid set: emplace_back returns the new element, so its cid is
    // assigned in place.
    std::vector<TMyRec> posts;
    for (std::string& cid : indexContentIds(indexText)) posts.emplace_back().cid = std::move(cid);
    return posts;
}

}  // namespace

int refreshCommand(const std::string& programFolder, const std::string& forumId,
                   const std::string& uhash) {
    const RefreshOutcome outcome = fetchForumIndex(programFolder, forumId, uhash);
    if (const auto* e = std::get_if<refresh::PassphraseUnreadable>(&outcome)) return failed(e->error);
    if (const auto* e = std::get_if<refresh::TransportFailed>(&outcome)) return failed(e->error);
    // PassphraseUnreadable and TransportFailed are handled above; every other alternative but
    // Refreshed is reported as a membership problem.
    if (!std::holds_alternative<refresh::Refreshed>(outcome)) return failed(noIndexText(forumId));
    const auto& done = std::get<refresh::Refreshed>(outcome);
    // A fetched index that could not be stored stops the command before the seen list is touched.
    if (!done.copyError.empty())
        return failed("The index could not be stored: " + done.copyError);

    const ForumFolder folder = ProgramFolder(programFolder).forum(forumId);
    const std::vector<TMyRec> posts = postsById(refreshedIndex(done, programFolder, forumId));
    SeenPosts seen = SeenPosts::open(folder.path());
    // noteLoad runs before both save and newCount, so the saved list and the printed new count
    // reflect this load.
    seen.noteLoad(posts);
    if (Status s = seen.save(); !s.ok()) return failed("The list of read posts: " + s.error());
    std::printf("%zu posts, %zu new, %zu bytes\n", posts.size(), seen.newCount(posts),
                done.answerBytes);
    return 0;
}

int newPostsCommand(const std::string& programFolder, const std::string& forumId, bool markRead) {
    const ForumFolder folder = ProgramFolder(programFolder).forum(forumId);
    bool read = false;
    // The read flag tells a missing index file apart from an empty one.
    const std::string index = readFileBytes(folder.indexFile(), &read);
    if (!read) return failed("The index of " + forumId + " has not been fetched yet");
    const auto passphrase = readSealedText(folder.passphraseFile());
    if (!passphrase.ok()) return failed(passphrase.error());
    const std::vector<TMyRec> posts = readIndex(index, passphrase.value(), nullptr).posts;
    SeenPosts seen = SeenPosts::open(folder.path());
    // noteLoad must come before isNew is asked about these posts.
    seen.noteLoad(posts);
    const std::set<std::string> own = ownPostCids(folder);
    Threads threads;
    // Threads are built only when the member has posts of their own; otherwise parentOf is never
    // called and every parent reads as kNone.
    if (!own.empty()) threads.build(posts);
    for (std::size_t i = 0; i < posts.size(); ++i) {
        if (!seen.isNew(i, posts[i].cid)) continue;
        const int parent = own.empty() ? Threads::kNone : threads.parentOf(i);
        // The reply note is shown only when the parent is the member's own post and the new post
        // is not, so one's own reply to one's own post prints plainly.
        if (parent != Threads::kNone && own.count(posts[std::size_t(parent)].cid) && !own.count(posts[i].cid))
            std::printf("%s\treply to your post \u2018%s\u2019\n", posts[i].title.c_str(),
                        trim(posts[std::size_t(parent)].title).c_str());
        else
            std::printf("%s\n", posts[i].title.c_str());
    }
    // Titles are flushed before marking and saving, so they are out even when the save fails.
    std::fflush(stdout);
    // Without markRead the list is still saved, keeping what noteLoad recorded.
    if (markRead) seen.markAllRead(posts);
    if (Status s = seen.save(); !s.ok()) return failed("The list of read posts: " + s.error());
    return 0;
}

}  // namespace corvada::cli
