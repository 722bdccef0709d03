/*
 * Runs a forum keeper on a background thread behind a progress window, then turns its result into
 * one summary message. The keeper's progress callback stores each report in a mutex-guarded
 * LatestProgress, which the window's refresh reads and draws through showKeepProgress. The Stop
 * button only sets an atomic flag handed to the keeper. When runInBackground returns, the caller's
 * beforeSummary hook runs first. Then comes either the unreadable-index message or
 * keepSummaryText, which folds the failures through failuresText.
 */
#include "app/posts/keepofflinedialog.h"

#include <QCoreApplication>
#include <QListWidget>

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/backgroundwork.h"
#include "app/progressdisplay.h"
#include "app/userdialogs.h"
#include "platform/translation.h"

namespace corvada {

namespace {

// A long list of failures is cut: the rest are tried again on the next run anyway.
constexpr std::size_t kFailuresListed = 15;

std::string sizeText(long long bytes) {
    return ProgressDisplay::bytesText(bytes, -1).toStdString();
}

// The keeper reports from its download threads; the window reads the latest report.
class LatestProgress {
public:
    // Only the newest report is kept; each call overwrites the last, so the window may skip
    // reports between refreshes.
    void set(const KeepProgress& p) {
        const std::lock_guard lock(mutex_);
        progress_ = p;
    }
    // Returns nullopt until the first report, which the window shows as still reading the index.
    std::optional<KeepProgress> get() const {
        const std::lock_guard lock(mutex_);
        return progress_;
    }

private:
    // Mutable so the const get can still lock it.
    mutable std::mutex mutex_;
    std::optional<KeepProgress> progress_;
};

// Posts that failed for one cause are told once, with their count: a full disk fails every
// post the same way, each naming its own file. Other causes are grouped by their text.
std::string failuresText(const std::vector<FailedPost>& failed) {
    std::string text;
    // Every on-disk failure shares one line: its total count and the reason of the first one. For
    // example, 40 such posts give a single line, not 40.
    const auto onDisk = std::find_if(failed.begin(), failed.end(), [](const FailedPost& p) { return p.onDisk; });
    if (onDisk != failed.end()) {
        const int count = int(std::count_if(failed.begin(), failed.end(), [](const FailedPost& p) { return p.onDisk; }));
        text += "\n" + withValues(translated("KeepOffline",
                                             "%n post(s) could not be written on this computer. The first "
                                             "failed with: %1",
                                             nullptr, count),
                                  {onDisk->reason}) +
                "\n" + translated("KeepOffline", "Make room on the disk (or check that the program's folder can "
                                                 "be written), then keep the forum again.");
    }
    // Each other cause in the order it first failed, with the posts it failed.
    std::vector<std::pair<std::string, std::vector<const FailedPost*>>> causes;
    // Causes are matched by exact reason text and kept in the order they first appear.
    for (const FailedPost& post : failed) {
        if (post.onDisk) continue;
        auto same = std::find_if(causes.begin(), causes.end(), [&](const auto& c) { return c.first == post.reason; });
        if (same == causes.end()) causes.push_back({post.reason, {&post}});
        else same->second.push_back(&post);
    }
    for (std::size_t i = 0; i < causes.size(); ++i) {
        const auto& [reason, posts] = causes[i];
        // After 15 causes, the posts of the remaining causes are summed, not the causes. For
        // example, causes 16 to 18 with 2, 1 and 4 posts give "... and 7 more".
        if (i == kFailuresListed) {
            std::size_t more = 0;
            for (std::size_t j = i; j < causes.size(); ++j) more += causes[j].second.size();
            text += "\n" + withValues(translated("KeepOffline", "... and %1 more"), {std::to_string(more)});
            break;
        }
        // A cause with one post names its title and cid; a cause with several gives only the
        // count.
        if (posts.size() == 1)
            text += "\n" + posts[0]->title + " [" + posts[0]->cid + "]: " + reason;
        else
            text += "\n" + withValues(translated("KeepOffline", "%n post(s): %1", nullptr, int(posts.size())), {reason});
    }
    return text;
}

}  // namespace

QString keepOfflineTitle() {
    return QCoreApplication::translate("KeepOffline", "Keeping the forum for offline reading");
}

void showKeepProgress(ProgressDisplay& display, const KeepProgress* p) {
    // A null report means the keeper has not reported yet, so the amount is shown without a known
    // total.
    if (!p) {
        display.setStep(QCoreApplication::translate("KeepOffline", "Reading the forum's index..."));
        display.setAmount(0, -1, QString());
        return;
    }
    display.setStep(QString::fromStdString(
        withValues(translated("KeepOffline", "%1 of %n post(s) kept", nullptr, p->total), {std::to_string(p->done)})));
    const QString bytes = ProgressDisplay::bytesText(p->bytes, -1);
    display.setAmount(p->done, p->total,
                      bytes.isEmpty() ? QString() : QCoreApplication::translate("KeepOffline", "%1 downloaded").arg(bytes));
}

std::string keepSummaryText(const keep::Finished& f) {
    // total does not include ignored posts, so they are added back. For example, total 90, ignored
    // 10, alreadyKept 50 and downloaded 20 give "70 of 100 posts are kept…, 10 skipped for an
    // ignore mark".
    const int kept = f.alreadyKept + f.downloaded;
    // The count is of the whole list, ignored posts included, so it matches what the member sees.
    std::string text = withValues(translated("KeepOffline", "%1 of %n post(s) are kept for offline reading", nullptr,
                                             f.total + f.ignored),
                                  {std::to_string(kept)});
    if (f.ignored > 0)
        text = withValues(translated("KeepOffline", "%1, %n skipped for an ignore mark", nullptr, f.ignored), {text});
    // "Stopped." wraps the whole sentence built so far.
    if (f.cancelled) text = withValues(translated("KeepOffline", "Stopped. %1"), {text});
    text += ".\n\n";
    // The size is added only when some bytes were downloaded in this run.
    text += f.bytes > 0 ? withValues(translated("KeepOffline", "Downloaded now: %1 (%2)"),
                                     {std::to_string(f.downloaded), sizeText(f.bytes)})
                        : withValues(translated("KeepOffline", "Downloaded now: %1"), {std::to_string(f.downloaded)});
    text += "\n" + withValues(translated("KeepOffline", "Already there: %1"), {std::to_string(f.alreadyKept)});
    if (!f.failed.empty()) {
        text += "\n\n" + withValues(translated("KeepOffline", "Not kept (%1):"), {std::to_string(f.failed.size())});
        text += failuresText(f.failed);
    }
    if (f.cancelled || !f.failed.empty())
        text += "\n\n" + translated("KeepOffline", "Keeping the forum again continues from here.");
    return text;
}

KeepOutcome keepForumOfflineWithProgress(QWidget* parent, const KeepRequest& request,
                                         const ForumKeeper& keeper,
                                         const std::function<void()>& beforeSummary) {
    // stop, latest and outcome are locals captured by reference. This relies on runInBackground
    // returning only after run has ended, since outcome is read right after it.
    std::atomic<bool> stop{false};
    LatestProgress latest;
    std::optional<KeepOutcome> outcome;
    BackgroundWork work;
    work.run = [&] {
        outcome.emplace(keeper(request, &stop, [&](const KeepProgress& p) { latest.set(p); }));
    };
    work.refresh = [&](ProgressDisplay& display) {
        const std::optional<KeepProgress> p = latest.get();
        showKeepProgress(display, p ? &*p : nullptr);
    };
    work.stop = [&] { stop.store(true, std::memory_order_release); };
    work.stopButton = QCoreApplication::translate("KeepOffline", "Stop");
    // Asked for by the member and long by nature: the window shows at once.
    BackgroundTiming timing = backgroundTiming();
    // Only this call's copy of the timing is changed, so the window opens without the usual delay.
    timing.showAfter = std::chrono::milliseconds(0);
    runInBackground(parent, keepOfflineTitle(), work, timing);

    // Runs before the summary box, so the view is already updated while the summary is up.
    if (beforeSummary) beforeSummary();
    // Any outcome that is not IndexUnreadable is read as Finished.
    if (const auto* unreadable = std::get_if<keep::IndexUnreadable>(&*outcome))
        dialogs().message(
            withValues(translated("KeepOffline", "The forum cannot be kept for offline reading: %1"), {unreadable->error}));
    else
        dialogs().message(keepSummaryText(std::get<keep::Finished>(*outcome)));
    return std::move(*outcome);
}

}  // namespace corvada
