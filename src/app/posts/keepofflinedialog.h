#pragma once
// "Keep this forum for offline reading": the keeper runs in the background behind a modal
// progress window with a Stop button, and a summary follows.
#include <QString>

#include <atomic>
#include <functional>
#include <set>
#include <string>

#include "posts/offline/keepforum.h"

class QListWidget;
class QWidget;

namespace corvada {

class ProgressDisplay;

using ForumKeeper = std::function<KeepOutcome(const KeepRequest&, const std::atomic<bool>*,
                                              const std::function<void(const KeepProgress&)>&)>;

// Keeps the forum of request offline (keeper is keepForumOffline except in tests). The window
// shows posts done of total and bytes downloaded; Stop lets the posts under way finish and
// ends the run. The summary (kept, already there, ignored, failed posts with their reasons) or
// the reason the index could not be read goes through dialogs(). Other input is held back
// meanwhile. Returns the keeper's outcome.
// beforeSummary runs once the work has ended, before the summary: the window behind it is then
// brought up to date while the member reads it.
KeepOutcome keepForumOfflineWithProgress(QWidget* parent, const KeepRequest& request,
                                         const ForumKeeper& keeper = keepForumOffline,
                                         const std::function<void()>& beforeSummary = {});

// The progress window's title and how it shows a report (null before the first one).
QString keepOfflineTitle();
void showKeepProgress(ProgressDisplay& display, const KeepProgress* progress);

// The summary shown at the end.
std::string keepSummaryText(const keep::Finished& finished);

}  // namespace corvada
