/*
 * Counts new direct replies to the member's own posts. newRepliesToOwnPosts walks threaded
 * positions from from on and groups replies under their parent. storedRepliesToOwnPosts first
 * rebuilds new marks and threads from a forum's stored index and seen.txt, all in memory.
 * ownPostRepliesText words one group.
 */
#include "posts/ownreplies.h"

#include "platform/translation.h"
#include "posts/forumindex.h"
#include "posts/publishedpost.h"
#include "posts/seenposts.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

std::vector<OwnPostReplies> newRepliesToOwnPosts(const std::vector<TMyRec>& posts, const Threads& threads,
                                                 const std::set<std::string>& own, std::size_t from) {
    std::vector<OwnPostReplies> found;
    if (own.empty()) return found;
    // Maps a parent's position to its entry in found; -1 means none yet.
    std::vector<int> entryOf(posts.size(), -1);  // by the replied post's position
    // Bounded by both sizes, so a threads built for fewer posts stops early.
    for (std::size_t pos = from; pos < threads.size() && pos < posts.size(); ++pos) {
        const int parent = threads.parentOf(pos);
        const TMyRec& reply = posts[pos];
        // Replies that are not new, have no parent, or are the member's own are not counted.
        if (parent == Threads::kNone || !reply.isNew || own.count(reply.cid)) continue;
        const TMyRec& post = posts[std::size_t(parent)];
        if (!own.count(post.cid)) continue;
        int& entry = entryOf[std::size_t(parent)];
        // The first reply makes the entry. For example, new replies at positions 7 and 9 to own
        // post 3 give one entry with 2 replies and firstReplyCid from position 7.
        if (entry < 0) {
            entry = int(found.size());
            found.push_back({post.cid, trim(post.title), 0, reply.cid});
        }
        ++found[std::size_t(entry)].replies;
    }
    return found;
}

std::vector<OwnPostReplies> storedRepliesToOwnPosts(const std::string& programFolder, const std::string& forumId,
                                                    std::size_t from) {
    const ForumFolder folder = ProgramFolder(programFolder).forum(forumId);
    const std::set<std::string> own = ownPostCids(folder);
    if (own.empty() || !fileExists(folder.indexFile())) return {};
    const auto passphrase = readSealedText(folder.passphraseFile());
    if (!passphrase.ok()) return {};
    std::vector<TMyRec> posts = readIndexFile(folder.indexFile(), passphrase.value(), nullptr).posts;
    SeenPosts seen = SeenPosts::open(folder.path());
    // noteLoad only in memory; seen.txt is not written here.
    seen.noteLoad(posts);
    // New marks are set before threading, since newRepliesToOwnPosts reads isNew.
    for (std::size_t pos = 0; pos < posts.size(); ++pos) posts[pos].isNew = seen.isNew(pos, posts[pos].cid);
    Threads threads;
    threads.build(posts);
    return newRepliesToOwnPosts(posts, threads, own, from);
}

std::string ownPostRepliesText(const OwnPostReplies& replies) {
    return withValues(translated("OwnReplies", "%n reply(s) to your post ‘%1’", nullptr, replies.replies),
                      {replies.postTitle});
}

}  // namespace corvada
