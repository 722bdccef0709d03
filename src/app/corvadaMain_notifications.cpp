// Background refresh rounds over the joined forums and the desktop notification that follows
// a round with new posts.
#include "app/backgroundrefresher.h"
#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "app/forums/forumscontroller.h"
#include "app/notifier.h"
#include "app/posts/postscontroller.h"
#include "forums/forumfolder.h"
#include "posts/refreshround.h"

void TForm1::startBackgroundRefresh(int minutes) {
    trayNotifier_ = std::make_unique<corvada::TrayNotifier>(SysTrayIcon);
    if (!notifier_) notifier_ = trayNotifier_.get();
    connect(SysTrayIcon, &QSystemTrayIcon::messageClicked, this,
            [this] { corvada::runHandler([this] { notificationClicked(); }); });
    corvada::BackgroundRefresher::Steps steps;
    steps.programFolder = session_.programFolder;
    steps.uhash = session_.uhash;
    steps.forums = [this] { return corvada::listForums(session_.programFolder); };
    steps.started = [this] {
        roundTask_ = backgroundStatus_.begin(tr("Refreshing the forums"), [this] {
            if (refresher_) refresher_->stopRound();
        });
    };
    steps.apply = [this](const std::vector<corvada::ForumRoundResult>& results) {
        corvada::runHandler([&] { applyRefreshRound(results); });
    };
    refresher_ = std::make_unique<corvada::BackgroundRefresher>(std::move(steps), nullptr);
    refresher_->start(minutes);
}

void TForm1::showBackgroundStatus() {
    const QString text = backgroundStatus_.text();
    backgroundStatusLabel->setText(text);
    backgroundStatusLabel->setVisible(!text.isEmpty());
    stopBackgroundLabel->setVisible(backgroundStatus_.stoppable());
}

bool TForm1::runRefreshRoundNow() { return refresher_ && refresher_->runRoundAndWait(); }

bool TForm1::backgroundRefreshScheduled() const { return refresher_ && refresher_->scheduled(); }

void TForm1::setNotifier(corvada::Notifier* notifier) {
    notifier_ = notifier ? notifier : trayNotifier_.get();
}

bool TForm1::showingForum(const std::string& forumId) const {
    return isActiveWindow() && PageControl1->currentWidget() == currWorkTab &&
           notesMode() == corvada::NotesMode::Posts && view.currentForumId() == forumId;
}

void TForm1::applyRefreshRound(const std::vector<corvada::ForumRoundResult>& results) {
    // The open forum takes its new posts into its list (appended; the selection, the scroll
    // position and the post in view stay) and counts them itself; the other forums' counts are
    // the round's.
    std::vector<corvada::ForumRoundResult> announced;
    std::vector<std::string> withNewPosts;
    QString failure;
    for (const corvada::ForumRoundResult& r : results) {
        if (r.failed && failure.isEmpty())
            failure = tr("%1 not refreshed: %2").arg(QString::fromStdString(r.forumId), QString::fromStdString(r.error));
        forums_->showRefreshFailure(r.forumId, r.failed ? r.error : std::string());
        if (r.forumId == view.currentForumId() && posts_->takeRoundResult(r)) {
            if (!r.failed && r.arrived > 0 && !showingForum(r.forumId)) announced.push_back(r);
            if (!r.failed && r.newPosts > 0) withNewPosts.push_back(r.forumId);
            continue;
        }
        if (r.failed) continue;
        forums_->showNewPostCount(r.forumId, r.newPosts);
        if (r.arrived > 0 && !showingForum(r.forumId)) announced.push_back(r);
        if (r.newPosts > 0) withNewPosts.push_back(r.forumId);
    }
    // Their new posts are kept behind, so that the notification's click shows one at once.
    posts_->prefetchNewPosts(withNewPosts);
    if (roundTask_) backgroundStatus_.finish(roundTask_, failure);
    roundTask_ = 0;
    // Replies to the member's own posts come first and name the post; the plain counts follow.
    const std::string replies = corvada::ownRepliesText(announced);
    const std::string arrivals = corvada::arrivalsText(announced);
    const std::string text = replies.empty() ? arrivals : arrivals.empty() ? replies : replies + '\n' + arrivals;
    if (text.empty() || !notifier_) return;
    notifiedForum_ = announced.front().forumId;
    notifiedReply_.clear();
    for (const corvada::ForumRoundResult& r : announced)
        if (!r.ownReplies.empty()) {
            notifiedForum_ = r.forumId;
            notifiedReply_ = r.ownReplies.front().firstReplyCid;
            break;
        }
    notifier_->notify("Corvada", text);
}

void TForm1::notificationClicked() {
    if (notifiedForum_.empty()) return;
    const std::string forumId = notifiedForum_;
    if (isHidden() || isMinimized()) showNormal();
    activateWindow();
    PageControl1->setCurrentWidget(TabSheet2);
    forums_->refreshForumList();
    forums_->openForum(forumId);
    if (view.currentForumId() != forumId) return;
    // A named reply is what the member wants to read; else the forum's first new post.
    if (notifiedReply_.empty() || !posts_->showPostWithCid(notifiedReply_)) posts_->scrollToFirstNewPost();
}
