// Conversations: the posts list as threads or flat (kept per forum), opening and closing a
// post's replies, and the replies listed under the post in view.
#include "app/posts/postscontroller.h"

#include <QAction>
#include <QCoreApplication>

#include "app/corvadaapplication.h"
#include "app/listkeys.h"
#include "app/posts/postslistmodel.h"
#include "drafts/draftnames.h"
#include "platform/translation.h"
#include "posts/datetext.h"
#include "posts/replytag.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

using namespace corvada;

namespace {

// The whole content of a forum's posts-view file when conversations are on.
constexpr std::string_view kConversationsLine = "conversations";

}  // namespace

void PostsController::takeSavedPostsView() {
    const std::string path = ProgramFolder(session().programFolder).forum(view.currentForumId()).postsView();
    std::string kept = fileExists(path) ? readTextFile(path) : std::string();
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r' || kept.back() == ' ')) kept.pop_back();
    const bool on = kept == kConversationsLine;
    model_->change([&] { posts_.setThreaded(on); });
    // The checkbox and the menu action are set directly, not through setConversations, so loading
    // writes no file.
    conversationsChkbox->setChecked(on);
    if (conversationsAction_) conversationsAction_->setChecked(on);
}

void PostsController::setConversations(bool on) {
    // The controls are updated even when nothing changes, so a click that repeats the current
    // state still leaves both of them agreeing.
    conversationsChkbox->setChecked(on);
    if (conversationsAction_) conversationsAction_->setChecked(on);
    if (on == posts_.threaded()) return;
    model_->change([&] { posts_.setThreaded(on); });
    showShownPostAgain();
    const std::string& forumId = view.currentForumId();
    // The choice is kept only for a real forum, never for the scratch pad or when no forum is
    // open.
    if (forumId.empty() || forumId == kScratchPadForumId) return;
    const std::string path = ProgramFolder(session().programFolder).forum(forumId).postsView();
    // The flat list needs no file; a lost choice is only a lost choice.
    if (!on) {
        if (fileExists(path)) deleteFile(path);
    } else {
        (void)writeTextFile(path, std::string(kConversationsLine) + "\n");
    }
}

void PostsController::toggleThread(int row, bool expand) {
    if (row < 0 || row >= posts_.rowCount() || !posts_.threaded()) return;
    // The content id is copied before the change, because collapsing renumbers the rows.
    const std::string cid = posts_.at(row).cid;
    model_->change([&] { posts_.setCollapsed(cid, !expand); });
    // A post in view that closed away is no longer shown.
    if (posts_.shownRow() < 0 && !posts_.shownCid().empty()) {
        posts_.setShownCid({});
        showShownPostAgain();
    }
}

void PostsController::addConversationsAction(QWidget* window) {
    auto* action = new QAction(QCoreApplication::translate("PostsController", "Show conversations"), postsList);
    action->setObjectName(QStringLiteral("conversationsAction"));
    action->setCheckable(true);
    postsList->addAction(action);
    conversationsAction_ = action;
    QObject::connect(action, &QAction::triggered, window,
                     [this](bool on) { runHandler([this, on] { setConversations(on); }); });
    QObject::connect(conversationsChkbox, &QCheckBox::clicked, window,
                     [this](bool on) { runHandler([this, on] { setConversations(on); }); });
    // The callback runs inside runHandler, with row and expand captured from the callback's own
    // arguments.
    postsList->setThreadToggle([this](int row, bool expand) { runHandler([&] { toggleThread(row, expand); }); });

    QObject::connect(repliesList, &QListWidget::itemClicked, window, guarded([this] { repliesListActivated(); }));
    driveListByKeys(repliesList, nullptr, [this] { repliesListActivated(); });
}

void PostsController::showReplies(size_t pos) {
    repliesList->clear();
    std::vector<size_t> replies;
    if (posts_.threaded()) {
        // In threaded mode the replies come from the built threads; in flat mode they are found by
        // the scan below.
        replies = posts_.threads().repliesTo(pos);
    } else {
        // The flat list builds no threads: the replies are found by their reference, once over
        // the posts after this one. A content id listed twice belongs to its first listing.
        const std::vector<TMyRec>& all = posts_.posts();
        const std::string& cid = all[pos].cid;
        bool first = true;
        // For example, if one content id sits at positions 2 and 6: for position 6 the scan meets
        // it at 2, so no replies are listed; for position 2 it scans from 3 onwards.
        for (size_t p = 0; p < pos && first; ++p) first = all[p].cid != cid;
        for (size_t p = pos + 1; first && p < all.size(); ++p)
            if (replyParentCid(all[p].tags) == cid) replies.push_back(p);
    }
    for (size_t reply : replies) {
        const TMyRec& rec = posts_.posts()[reply];
        const QString title = QString::fromStdString(rec.title);
        const QString date = postDateText(rec.timestamp, forum_.timeOffset()).value_or(QString());
        const QString text =
            rec.author.find("--") != std::string::npos
                ? QCoreApplication::translate("PostsController", "%1, %2", "reply title, date").arg(title, date)
                : QCoreApplication::translate("PostsController", "%1 by %2, %3", "reply title by author, date")
                      .arg(title, QString::fromStdString(rec.author), date);
        auto* item = new QListWidgetItem(text, repliesList);
        // The content id is kept on the item for repliesListActivated.
        item->setData(Qt::UserRole, QString::fromStdString(rec.cid));
    }
    const int count = repliesList->count();
    repliesLabel->setText(QString::fromStdString(translated("PostsController", "%n reply(s)", nullptr, count)));
    repliesList->setAccessibleName(QCoreApplication::translate("PostsController", "Replies to this post"));
    // The replies box stays hidden when there are no replies, or when the posts list itself is
    // hidden.
    const bool show = count > 0 && postsList->isVisibleTo(postsList->window());
    repliesLabel->setVisible(show);
    repliesList->setVisible(show);
}

void PostsController::repliesListActivated() {
    const QListWidgetItem* item = repliesList->currentItem();
    if (!item) return;
    (void)showPostWithCid(item->data(Qt::UserRole).toString().toStdString());
}
