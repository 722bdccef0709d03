#pragma once
// New posts kept before the member clicks them, on worker threads: after each refresh the new
// posts of the refreshed forums are kept within the day's budget ([NETWORK] PrefetchMB), two at
// a time; a click on a post not kept yet keeps that one at once, whatever the budget. The window
// is never held up and never shown a box: how each post ended comes back on the GUI thread.
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "posts/offline/prefetch.h"

namespace corvada {

class Prefetcher : public QObject {
public:
    struct Steps {
        std::string programFolder, uhash;
        std::vector<std::string> gateways;
        // A post's download ended (kept.ok: it is in place), on the GUI thread.
        std::function<void(const std::string& forumId, const std::string& cid, const PostKept& kept)> ended;
        // Posts kept of those the run set out to keep, on the GUI thread; kept == total at its end.
        std::function<void(int kept, int total)> progress;
    };
    // Downloads at once while prefetching.
    static constexpr int kParallel = 2;

    Prefetcher(Steps steps, QObject* parent);
    ~Prefetcher() override;  // stops everything under way and waits for it

    // Keeps the new posts of these forums behind, within the day's budget of megabytes (0: none).
    // Forums asked for while a run is under way are taken once it has ended.
    void prefetch(const std::vector<std::string>& forumIds, int budgetMB);
    // Keeps one post now, before anything prefetched; a post already on its way is left to
    // finish. ended() tells either way.
    void keepNow(const std::string& forumId, const TMyRec& post);
    // Stops what is under way (the member's own download or keeping takes over); later
    // refreshes prefetch again.
    void stopAll();

    bool busy() const { return worker_.joinable() || urgent_.joinable(); }
    // Returns once nothing is under way any more (tests and the benchmarks).
    void waitUntilIdle();

private:
    void startRun();
    // A thread's end, told by its generation: one stopped and replaced meanwhile tells nothing.
    void runEnded(int generation);
    void urgentEnded(int generation);
    bool claim(const PrefetchItem& item);
    void release(const PrefetchItem& item);

    Steps steps_;
    std::vector<std::string> pendingForums_;  // GUI thread
    int pendingBudgetMB_ = 0;
    std::thread worker_;
    std::unique_ptr<PrefetchStop> stop_;
    std::thread urgent_;
    std::unique_ptr<PrefetchStop> urgentStop_;
    std::string urgentKey_;  // GUI thread: the post the urgent download keeps
    int runGeneration_ = 0, urgentGeneration_ = 0;
    std::mutex claimed_mutex_;
    std::set<std::string> claimed_;  // forum/cid of the posts under way
};

}  // namespace corvada
