/*
 * Downloads every post of a forum's local index for offline reading. keepForumOffline checks the
 * forum id and passphrase and reads index.txt. postsToKeep then drops duplicate posts, ignored
 * ones and those already on disk, tallying each into the Finished result. A Pass runs worker
 * threads that claim posts through an atomic counter, and one retry pass follows for the failures
 * unless the run was cancelled. While threads run, the shared result is written only under the
 * Pass's mutex.
 */
#include "posts/offline/keepforum.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "forums/forumid.h"
#include "posts/forumindex.h"
#include "posts/offline/postkeeping.h"
#include "posts/postfiles.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"
#include "platform/translation.h"

namespace corvada {
namespace {

// The posts still to download, in index order and each CID once; the counts go to result.
std::vector<TMyRec> postsToKeep(const KeepRequest& request, std::vector<TMyRec> listed,
                                keep::Finished& result) {
    std::set<std::string> seen;
    std::vector<TMyRec> pending;
    for (TMyRec& post : listed) {
        // Only the first record of a CID counts, so a repeated CID adds to neither ignored nor
        // total.
        if (!seen.insert(post.cid).second) continue;
        // Ignored posts stay out of total, so progress reports never count them.
        if (request.ignoredCids.count(post.cid) || request.ignoredAuthors.count(post.author)) {
            ++result.ignored;
            continue;
        }
        ++result.total;
        // A CID is tested on disk only after isSafeCid passes; an unsafe one stays pending for
        // keepPost.
        if (isSafeCid(post.cid) &&
            fileExists(downloadedDocumentPath(request.programFolder, request.forumId, post.cid)))
            ++result.alreadyKept;
        else
            pending.push_back(std::move(post));
    }
    return pending;
}

// Keeps the posts with up to request.parallel threads; returns those that failed.
class Pass {
public:
    Pass(const KeepRequest& request, const std::atomic<bool>* cancel,
         const std::function<void(const KeepProgress&)>& onProgress, keep::Finished& result)
        : request_(request), cancel_(cancel), onProgress_(onProgress), result_(result) {}

    std::vector<FailedPost> run(const std::vector<TMyRec>& posts) {
        // The same Pass serves the retry, so the cursor and failures are reset here. member_ is
        // not reset, so membership confirmed in the first pass carries over.
        posts_ = &posts;
        next_ = 0;
        failed_.clear();
        // Gives at least one thread and at most one per post: parallel 4 with 2 posts starts 2
        // threads, and parallel 0 starts 1.
        const int threads = std::clamp(request_.parallel, 1, std::max<int>(1, int(posts.size())));
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
        for (std::thread& worker : workers) worker.join();
        return failed_;
    }

private:
    void work() {
        for (;;) {
            if (cancel_ && cancel_->load()) {
                // A stop after the last post was taken leaves nothing undone.
                const std::lock_guard lock(mutex_);
                // When the cursor has passed the end, every post was claimed and the ones under
                // way finish, so the run is not marked cancelled.
                if (next_.load() < posts_->size()) result_.cancelled = true;
                return;
            }
            // fetch_add hands each index to exactly one worker; an index past the end ends that
            // worker.
            const std::size_t i = next_.fetch_add(1);
            if (i >= posts_->size()) return;
            const TMyRec& post = (*posts_)[i];
            // The download runs outside the mutex, so workers overlap. Only the bookkeeping below
            // is serialized.
            const PostKept kept = keepPost(request_.programFolder, request_.forumId, request_.uhash,
                                           request_.gateways, post, member_.load());
            // One post kept shows the service confirmed membership: the rest need not ask.
            if (kept.ok) member_.store(true);
            // onKept is called outside the lock, so several threads may call it at once.
            if (kept.ok && request_.onKept)
                request_.onKept(downloadedDocumentPath(request_.programFolder, request_.forumId, post.cid));
            const std::lock_guard lock(mutex_);
            if (!kept.ok) {
                failed_.push_back({post.cid, post.title, kept.reason, kept.onDisk});
                continue;
            }
            ++result_.downloaded;
            result_.bytes += kept.bytes;
            // The call is made under the lock, so calls never overlap. For example, 3 posts
            // already kept and 5 downloaded of 20 reports 8 of 20.
            if (onProgress_)
                onProgress_({result_.alreadyKept + result_.downloaded, result_.total, result_.bytes});
        }
    }

    const KeepRequest& request_;
    const std::atomic<bool>* cancel_;
    const std::function<void(const KeepProgress&)>& onProgress_;
    keep::Finished& result_;
    const std::vector<TMyRec>* posts_ = nullptr;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> member_{false};
    std::mutex mutex_;
    std::vector<FailedPost> failed_;
};

}  // namespace

KeepOutcome keepForumOffline(const KeepRequest& request, const std::atomic<bool>* cancel,
                             const std::function<void(const KeepProgress&)>& onProgress) {
    // The id names folders: nothing but letters and digits reaches a path.
    if (request.forumId.empty() || !isLettersAndDigits(request.forumId))
        return keep::IndexUnreadable{"\"" + request.forumId + "\" is not a forum id"};
    const auto passphrase = readSealedText(passphraseFilePath(request.programFolder, request.forumId));
    if (!passphrase.ok()) return keep::IndexUnreadable{passphrase.error()};
    bool read = false;
    const std::string index =
        readFileBytes(indexFilePath(request.programFolder, request.forumId), &read);
    if (!read) return keep::IndexUnreadable{translated("KeepForum", "The forum's index has not been fetched yet")};

    keep::Finished result;
    const std::vector<TMyRec> pending =
        postsToKeep(request, readIndex(index, passphrase.value(), nullptr).posts, result);
    // The first report comes before any download, so front ends show the count already kept even
    // when nothing is pending.
    if (onProgress) onProgress({result.alreadyKept, result.total, 0});
    if (pending.empty()) return result;

    // The downloaded folder and the scratch folder are made before the threads race for them.
    const std::string place = downloadedDocumentPath(request.programFolder, request.forumId, "x");
    // A placeholder CID only yields a path, and cutting it at its last '/' leaves the downloaded
    // folder.
    createFolder(place.substr(0, place.rfind('/')));
    (void)scratchFolder();

    Pass pass(request, cancel, onProgress, result);
    std::vector<FailedPost> failed = pass.run(pending);
    if (!failed.empty() && !result.cancelled) {
        // A gateway's passing fault often clears by the end: each failed post is tried again.
        std::vector<TMyRec> again;
        // Each failed CID is found in pending to recover its full record. CIDs in pending are
        // unique, so each failure adds one post.
        for (const FailedPost& f : failed)
            for (const TMyRec& post : pending)
                if (post.cid == f.cid) again.push_back(post);
        // The retry's failures replace the first list, so posts that succeeded on retry are not
        // reported.
        failed = pass.run(again);
    }
    result.failed = std::move(failed);
    return result;
}

}  // namespace corvada
