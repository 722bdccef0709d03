/*
 * Runs two kinds of background download on std::thread: a batch run that collects the new posts
 * not yet kept of the queued forums and passes them to prefetchPosts under a daily byte budget,
 * and a single urgent download for one post the member asked for. Each thread reports back through
 * queued invokeMethod calls, so the Steps callbacks run on this object's thread. Both threads hand
 * prefetchPosts claim and release callbacks that insert and erase forum/cid keys in one
 * mutex-guarded set, which keepNow also checks. Generation counters let runEnded and urgentEnded
 * ignore a thread that stopAll or a newer keepNow has replaced; runEnded then starts the next run
 * from forums queued meanwhile.
 */
#include "app/prefetcher.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <ctime>
#include <limits>

namespace corvada {
namespace {

// Builds the claim key, e.g. forum "f1" and cid "42" give "f1/42".
std::string keyOf(const std::string& forumId, const std::string& cid) { return forumId + "/" + cid; }

}  // namespace

Prefetcher::Prefetcher(Steps steps, QObject* parent) : QObject(parent), steps_(std::move(steps)) {
    // Quitting ends the downloads under way at once; nothing half-written stays.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { stopAll(); });
}

// Pending forums are dropped first so nothing restarts, and both threads are told to stop before
// the joins, so each join waits only for the current download to wind down.
Prefetcher::~Prefetcher() {
    pendingForums_.clear();
    if (stop_) stop_->stop();
    if (urgentStop_) urgentStop_->stop();
    if (worker_.joinable()) worker_.join();
    if (urgent_.joinable()) urgent_.join();
}

// A zero or negative budget, or no forums, does nothing. A forum already queued is not added
// twice, and the latest budget replaces the earlier one. While a run is under way the forums only
// wait here, and runEnded takes them.
void Prefetcher::prefetch(const std::vector<std::string>& forumIds, int budgetMB) {
    if (budgetMB <= 0 || forumIds.empty()) return;
    for (const std::string& id : forumIds)
        if (std::find(pendingForums_.begin(), pendingForums_.end(), id) == pendingForums_.end())
            pendingForums_.push_back(id);
    pendingBudgetMB_ = budgetMB;
    if (!worker_.joinable()) startRun();
}

// Swapping empties pendingForums_, so forums queued during this run gather separately for the next
// one.
void Prefetcher::startRun() {
    if (pendingForums_.empty()) return;
    std::vector<std::string> forums;
    forums.swap(pendingForums_);
    // Each run gets its own stop object. The thread holds only a raw pointer to it, and stop_
    // keeps it alive until runEnded or stopAll has joined the thread.
    stop_ = std::make_unique<PrefetchStop>();
    const int generation = ++runGeneration_;
    worker_ = std::thread([this, forums = std::move(forums), budgetMB = pendingBudgetMB_, stop = stop_.get(),
                           generation] {
        std::vector<PrefetchItem> items;
        for (const std::string& forumId : forums) {
            if (stop->stopped()) break;
            // The stop is checked between forums, so a stop during the gathering skips the forums
            // not yet looked at.
            for (TMyRec& post : newPostsNotKept(steps_.programFolder, forumId))
                items.push_back({forumId, std::move(post)});
        }
        // The same day is used to read today's total and to add to it.
        const long long day = prefetchDay(std::time(nullptr));
        PrefetchRequest request;
        request.programFolder = steps_.programFolder;
        request.uhash = steps_.uhash;
        request.gateways = steps_.gateways;
        request.parallel = kParallel;
        // Budget left for today, e.g. 50 MB is 52,428,800 bytes, and with 10,485,760 already
        // prefetched today 41,943,040 remain. If today's total is above the budget the result is
        // negative.
        request.budgetBytes = (long long)budgetMB * 1024 * 1024 - prefetchedOn(steps_.programFolder, day);
        request.claim = [this](const PrefetchItem& item) { return claim(item); };
        request.release = [this](const PrefetchItem& item) { release(item); };
        const int total = int(items.size());
        int kept = 0;
        // kept is captured by reference and counted here, and then copied into each queued report,
        // so every progress call carries the count at that moment.
        request.onDone = [&](const PrefetchItem& item, const PostKept& result) {
            if (result.ok) {
                ++kept;
                addPrefetched(steps_.programFolder, day, result.bytes);
            }
            QMetaObject::invokeMethod(
                this,
                [this, forumId = item.forumId, cid = item.post.cid, result, kept, total] {
                    if (steps_.ended) steps_.ended(forumId, cid, result);
                    if (steps_.progress) steps_.progress(kept, total);
                },
                Qt::QueuedConnection);
        };
        // With no items, or when already stopped, no progress is reported, only the run's end.
        if (total > 0 && !stop->stopped()) {
            // Progress starts at 0 of total before the first download.
            QMetaObject::invokeMethod(
                this, [this, total] { if (steps_.progress) steps_.progress(0, total); }, Qt::QueuedConnection);
            const PrefetchResult result = prefetchPosts(request, items, stop);
            // Left for the budget or a stop: the run is over all the same.
            if (result.kept < total)
                QMetaObject::invokeMethod(
                    this, [this, total] { if (steps_.progress) steps_.progress(total, total); }, Qt::QueuedConnection);
        }
        // Posted after every run, even an empty one, so runEnded always gets to join the thread.
        QMetaObject::invokeMethod(this, [this, generation] { runEnded(generation); }, Qt::QueuedConnection);
    });
}

// A stale generation means stopAll has already joined and reset. Otherwise the thread has posted
// its last call and is ending, so the join is short.
void Prefetcher::runEnded(int generation) {
    if (generation != runGeneration_) return;
    if (worker_.joinable()) worker_.join();
    stop_.reset();
    startRun();  // forums refreshed meanwhile
}

// Asking again for the post already downloading is ignored. Any other urgent download is stopped
// and joined first, so at most one urgent thread exists.
void Prefetcher::keepNow(const std::string& forumId, const TMyRec& post) {
    const std::string key = keyOf(forumId, post.cid);
    if (key == urgentKey_ && urgent_.joinable()) return;  // on its way already
    // One post at a time: the one asked for last is the one in view.
    if (urgentStop_) urgentStop_->stop();
    if (urgent_.joinable()) urgent_.join();
    urgentStop_.reset();
    {
        const std::lock_guard lock(claimed_mutex_);
        // If the batch run holds the claim, no second download starts, and the run's own ended()
        // report covers this post.
        if (claimed_.count(key)) return;  // the prefetch keeps it: ended() will tell
    }
    urgentKey_ = key;
    urgentStop_ = std::make_unique<PrefetchStop>();
    const int generation = ++urgentGeneration_;
    // The urgent thread gets its own stop object and generation, and works the same way as the
    // batch run.
    urgent_ = std::thread([this, item = PrefetchItem{forumId, post}, stop = urgentStop_.get(), generation] {
        PrefetchRequest request;
        request.programFolder = steps_.programFolder;
        request.uhash = steps_.uhash;
        request.gateways = steps_.gateways;
        // One download, with no byte limit and nothing counted against the day.
        request.parallel = 1;
        request.budgetBytes = std::numeric_limits<long long>::max();  // asked for: no budget
        request.claim = [this](const PrefetchItem& i) { return claim(i); };
        request.release = [this](const PrefetchItem& i) { release(i); };
        PostKept outcome;
        bool ended = false;
        // If prefetchPosts never reports this item, ended stays false and no ended() call is made.
        request.onDone = [&](const PrefetchItem&, const PostKept& kept) {
            outcome = kept;
            ended = true;
        };
        (void)prefetchPosts(request, {item}, stop);
        // Kept meanwhile by the prefetch (then it told), or stopped for another post.
        QMetaObject::invokeMethod(
            this,
            [this, item, outcome, ended, generation] {
                // urgentEnded runs first, so a keepNow called from inside ended() finds the
                // finished thread already joined.
                urgentEnded(generation);
                if (ended && steps_.ended) steps_.ended(item.forumId, item.post.cid, outcome);
            },
            Qt::QueuedConnection);
    });
}

// Same rule as runEnded; clearing urgentKey_ lets the same post be asked for again.
void Prefetcher::urgentEnded(int generation) {
    if (generation != urgentGeneration_) return;
    if (urgent_.joinable()) urgent_.join();
    urgentStop_.reset();
    urgentKey_.clear();
}

// Bumping both generations makes the runEnded and urgentEnded calls still queued from these
// threads do nothing, since this call joins and resets everything itself.
void Prefetcher::stopAll() {
    pendingForums_.clear();
    ++runGeneration_;  // what the stopped threads still tell is dropped
    ++urgentGeneration_;
    if (stop_) stop_->stop();
    if (urgentStop_) urgentStop_->stop();
    if (worker_.joinable()) worker_.join();
    if (urgent_.joinable()) urgent_.join();
    stop_.reset();
    urgentStop_.reset();
    urgentKey_.clear();
}

// Pumps events in slices of up to 5 ms, because busy() stays true until a queued runEnded or
// urgentEnded joins its thread, and pending forums start only from runEnded.
void Prefetcher::waitUntilIdle() {
    while (busy() || !pendingForums_.empty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();  // the last results
}

// Returns true only for the first claim of a key. A post already under way returns false.
bool Prefetcher::claim(const PrefetchItem& item) {
    const std::lock_guard lock(claimed_mutex_);
    return claimed_.insert(keyOf(item.forumId, item.post.cid)).second;
}

// Erasing an unclaimed key does nothing.
void Prefetcher::release(const PrefetchItem& item) {
    const std::lock_guard lock(claimed_mutex_);
    claimed_.erase(keyOf(item.forumId, item.post.cid));
}

}  // namespace corvada
