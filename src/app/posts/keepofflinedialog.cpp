#include "app/posts/keepofflinedialog.h"

#include <QCoreApplication>
#include <QListWidget>

#include <mutex>
#include <optional>
#include <utility>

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
    void set(const KeepProgress& p) {
        const std::lock_guard lock(mutex_);
        progress_ = p;
    }
    std::optional<KeepProgress> get() const {
        const std::lock_guard lock(mutex_);
        return progress_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<KeepProgress> progress_;
};

}  // namespace

QString keepOfflineTitle() {
    return QCoreApplication::translate("KeepOffline", "Keeping the forum for offline reading");
}

void showKeepProgress(ProgressDisplay& display, const KeepProgress* p) {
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
    const int kept = f.alreadyKept + f.downloaded;
    // The count is of the whole list, ignored posts included, so it matches what the member sees.
    std::string text = withValues(translated("KeepOffline", "%1 of %n post(s) are kept for offline reading", nullptr,
                                             f.total + f.ignored),
                                  {std::to_string(kept)});
    if (f.ignored > 0)
        text = withValues(translated("KeepOffline", "%1, %n skipped for an ignore mark", nullptr, f.ignored), {text});
    if (f.cancelled) text = withValues(translated("KeepOffline", "Stopped. %1"), {text});
    text += ".\n\n";
    text += f.bytes > 0 ? withValues(translated("KeepOffline", "Downloaded now: %1 (%2)"),
                                     {std::to_string(f.downloaded), sizeText(f.bytes)})
                        : withValues(translated("KeepOffline", "Downloaded now: %1"), {std::to_string(f.downloaded)});
    text += "\n" + withValues(translated("KeepOffline", "Already there: %1"), {std::to_string(f.alreadyKept)});
    if (!f.failed.empty()) {
        text += "\n\n" + withValues(translated("KeepOffline", "Not kept (%1):"), {std::to_string(f.failed.size())});
        for (std::size_t i = 0; i < f.failed.size() && i < kFailuresListed; ++i)
            text += "\n" + f.failed[i].title + " [" + f.failed[i].cid + "]: " + f.failed[i].reason;
        if (f.failed.size() > kFailuresListed)
            text += "\n" + withValues(translated("KeepOffline", "... and %1 more"),
                                      {std::to_string(f.failed.size() - kFailuresListed)});
    }
    if (f.cancelled || !f.failed.empty())
        text += "\n\n" + translated("KeepOffline", "Keeping the forum again continues from here.");
    return text;
}

KeepOutcome keepForumOfflineWithProgress(QWidget* parent, const KeepRequest& request,
                                         const ForumKeeper& keeper,
                                         const std::function<void()>& beforeSummary) {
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
    timing.showAfter = std::chrono::milliseconds(0);
    runInBackground(parent, keepOfflineTitle(), work, timing);

    if (beforeSummary) beforeSummary();
    if (const auto* unreadable = std::get_if<keep::IndexUnreadable>(&*outcome))
        dialogs().message(
            withValues(translated("KeepOffline", "The forum cannot be kept for offline reading: %1"), {unreadable->error}));
    else
        dialogs().message(keepSummaryText(std::get<keep::Finished>(*outcome)));
    return std::move(*outcome);
}

}  // namespace corvada
