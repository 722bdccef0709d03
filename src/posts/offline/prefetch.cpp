/*
 * Finds the posts of a forum worth keeping before a click, keeps a list of them with a pool of
 * worker threads, and records a per-day byte total in a one-line ledger. newPostsNotKept reads the
 * sealed index and seen marks without writing anything. prefetchPosts shares one item counter, one
 * mutex and one result among its workers, while PrefetchStop lets another thread cancel the
 * downloads under way. prefetchedOn and addPrefetched read and rewrite the ledger line "<day>
 * <bytes>".
 */
#include "posts/offline/prefetch.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <thread>

#include "forums/forumid.h"
#include "net/transfercontrol.h"
#include "posts/forumindex.h"
#include "posts/postfiles.h"
#include "posts/seenposts.h"
#include "storage/atomicfile.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

std::vector<TMyRec> newPostsNotKept(const std::string& programFolder, const std::string& forumId) {
    // Ids other than letters and digits are refused before any path is built from them.
    if (forumId.empty() || !isLettersAndDigits(forumId)) return {};
    const ForumFolder folder = ProgramFolder(programFolder).forum(forumId);
    if (!fileExists(folder.indexFile())) return {};
    const auto passphrase = readSealedText(folder.passphraseFile());
    if (!passphrase.ok()) return {};
    LoadedIndex index;
    try {
        index = readIndexFile(folder.indexFile(), passphrase.value(), nullptr);
    } catch (const std::exception&) {
        return {};  // the window says what is wrong with it when the forum is opened
    }
    SeenPosts seen = SeenPosts::open(folder.path());
    seen.noteLoad(index.posts);  // in memory only: the window's load writes it
    std::set<std::string> taken;
    std::vector<TMyRec> wanted;
    for (size_t pos = 0; pos < index.posts.size(); ++pos) {
        TMyRec& post = index.posts[pos];
        // Passes over posts not new, CIDs unfit as file names, and repeated CIDs; insert runs
        // last, so only a new, safe CID is recorded in taken.
        if (!seen.isNew(pos, post.cid) || !isSafeCid(post.cid) || !taken.insert(post.cid).second) continue;
        if (fileExists(folder.downloadedDocument(post.cid))) continue;
        // Moving out is possible because index is local and each post is visited once.
        wanted.push_back(std::move(post));
    }
    return wanted;
}

// The flag is set before the lock: any later enter() refuses, and every control registered earlier
// is cancelled under the same lock, so none escapes.
void PrefetchStop::stop() {
    stopped_.store(true);
    const std::lock_guard lock(mutex_);
    for (TransferControl* control : running_) control->cancel();
}

// Checking the flag under the mutex means a control is either refused here or already in running_
// when stop() walks it.
bool PrefetchStop::enter(TransferControl* control) {
    const std::lock_guard lock(mutex_);
    if (stopped_.load()) return false;
    running_.insert(control);
    return true;
}

void PrefetchStop::leave(TransferControl* control) {
    const std::lock_guard lock(mutex_);
    running_.erase(control);
}

PrefetchResult prefetchPosts(const PrefetchRequest& request, const std::vector<PrefetchItem>& items,
                             PrefetchStop* stop) {
    PrefetchResult result;
    if (items.empty()) return result;
    // A budget of 0 or less keeps nothing and reports the budget as reached.
    if (request.budgetBytes <= 0) {
        result.budgetReached = true;
        return result;
    }
    for (const PrefetchItem& item : items) {
        // The downloaded folders are made before the threads race for them.
        const std::string place = downloadedDocumentPath(request.programFolder, item.forumId, "x");
        createFolder(place.substr(0, place.rfind('/')));
    }
    (void)scratchFolder();

    std::mutex mutex;
    std::atomic<size_t> next{0};
    // Once a post of a forum is kept, later posts of that forum skip asking the service about
    // membership.
    std::map<std::string, bool> member;  // forums whose service confirmed membership in this run
    auto work = [&] {
        for (;;) {
            {
                const std::lock_guard lock(mutex);
                if (stop && stop->stopped()) {
                    // stopped is reported only when some items were never taken.
                    if (next.load() < items.size()) result.stopped = true;
                    return;
                }
                // For example with budget 1000, after posts totalling 1200 bytes each worker
                // returns at its next loop, flagging budgetReached only if items remain.
                if (result.bytes >= request.budgetBytes) {
                    if (next.load() < items.size()) result.budgetReached = true;
                    return;
                }
            }
            // fetch_add hands each item index to exactly one worker; an index past the end ends
            // that worker.
            const size_t i = next.fetch_add(1);
            if (i >= items.size()) return;
            const PrefetchItem& item = items[i];
            // A post kept meanwhile is passed over without counting as kept or failed.
            if (fileExists(downloadedDocumentPath(request.programFolder, item.forumId, item.post.cid))) continue;
            if (request.claim && !request.claim(item)) continue;
            bool confirmed = false;
            {
                const std::lock_guard lock(mutex);
                confirmed = member[item.forumId];
            }
            TransferControl control;
            PostKept kept;
            // When stop refuses the control, kept stays not ok and the post is left for the stop
            // branch below.
            if (!stop || stop->enter(&control)) {
                kept = keepPost(request.programFolder, item.forumId, request.uhash, request.gateways, item.post,
                                confirmed, &control);
                if (stop) stop->leave(&control);
            }
            // release follows each successful claim, whether or not the download ran.
            if (request.release) request.release(item);
            const std::lock_guard lock(mutex);
            // A post that failed once a stop was requested counts as stopped, not failed, and ends
            // this worker.
            if (stop && stop->stopped() && !kept.ok) {
                result.stopped = true;
                return;
            }
            if (kept.ok) {
                member[item.forumId] = true;
                ++result.kept;
                result.bytes += kept.bytes;
            } else {
                ++result.failed;
            }
            if (request.onDone) request.onDone(item, kept);
        }
    };
    // For example parallel 4 with 2 items gives 2 threads, and parallel 0 gives 1.
    const int threads = std::clamp(request.parallel, 1, std::max(1, int(items.size())));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
    return result;
}

// 86400 seconds a day; for example 172800 gives day 2.
long long prefetchDay(long long unixTime) { return unixTime / 86400; }

namespace {

std::string ledgerPath(const std::string& programFolder) {
    return ProgramFolder(programFolder).data() + "prefetch.txt";
}

}  // namespace

long long prefetchedOn(const std::string& programFolder, long long day) {
    // "<day> <bytes>": anything else counts as nothing prefetched yet.
    const std::string text = trim(readFileBytes(ledgerPath(programFolder)));
    const size_t space = text.find(' ');
    if (space == std::string::npos) return 0;
    long long storedDay = -1, bytes = 0;
    const char* begin = text.data();
    // A ledger for another day counts as 0, so the total starts over each day.
    if (std::from_chars(begin, begin + space, storedDay).ec != std::errc() || storedDay != day) return 0;
    const auto [end, ec] = std::from_chars(begin + space + 1, begin + text.size(), bytes);
    // The whole rest must be the number: "5 12x" gives 0, as does a zero or negative count.
    return ec == std::errc() && end == begin + text.size() && bytes > 0 ? bytes : 0;
}

void addPrefetched(const std::string& programFolder, long long day, long long bytes) {
    if (bytes <= 0) return;
    // Adds to today's stored total; a total from an earlier day is dropped.
    const long long total = prefetchedOn(programFolder, day) + bytes;
    // A count that cannot be written only lets the next run start afresh: not worth a word.
    (void)replaceFileAtomically(ledgerPath(programFolder), std::to_string(day) + " " + std::to_string(total) + "\n",
                                0600);
}

}  // namespace corvada
