// What is new in the open forum since the member last looked: new marks from the forum's
// seen.txt after every load, lifted by opening a post or by "Mark all as read".
#include "app/posts/postscontroller.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>

#include <QCoreApplication>
#include <QAction>
#include <QKeySequence>

#include "app/corvadaapplication.h"
#include "app/posts/postslistmodel.h"
#include "storage/config.h"
#include "storage/programfolder.h"

using namespace corvada;

namespace {

// Whether a reply at any depth under the post at pos is new (conversations).
bool hasNewBelow(const ForumPosts& posts, size_t pos) {
    std::vector<size_t> pending = posts.threads().repliesTo(pos);
    while (!pending.empty()) {
        const size_t reply = pending.back();
        pending.pop_back();
        if (posts.posts()[reply].isNew) return true;
        for (size_t below : posts.threads().repliesTo(reply)) pending.push_back(below);
    }
    return false;
}

}  // namespace

void PostsController::takeNewMarks(size_t from) {
    forum_.takeNewMarks(ProgramFolder(session().programFolder).forum(forum_.id()).path(), from);
    saveSeenPosts();
    model_->allRowsChanged();
}

void PostsController::markRead(int row) {
    if (row < 0 || row >= posts_.rowCount()) return;
    rememberRead(posts_.at(row).cid);
    if (!forum_.markRead(row)) return;
    saveSeenPosts();
    // A thread's first row counts its new replies.
    model_->rowsChanged({row, posts_.headRowOf(row)});
}

void PostsController::readWhenShownLongEnough(int row) {
    readTimer_.stop();
    const TMyRec& rec = posts_.at(row);
    if (rec.ignored || !documentKept(rec)) return;
    if (config().readAfterSeconds <= 0) {
        markRead(row);
        return;
    }
    readPendingCid_ = rec.cid;
    readTimer_.start(config().readAfterSeconds * 1000);
}

void PostsController::saveSeenPosts() {
    // A list of read posts that cannot be written costs only new marks that come back on the
    // next visit: not worth a box.
    forum_.saveSeen();
    if (steps_.newPostsCounted) steps_.newPostsCounted(forum_.id(), forum_.newCount());
}

void PostsController::markAllReadClick() {
    if (!forum_.markAllRead()) return;
    saveSeenPosts();
    model_->allRowsChanged();
}

void PostsController::scrollToFirstNewPost() {
    const int row = posts_.firstNewRow();
    if (row >= 0) postsList->scrollToRow(row);
}

void PostsController::addMarkAllReadAction(QWidget* window) {
    auto* action = new QAction(QCoreApplication::translate("PostsController", "Mark all as read"), postsList);
    action->setObjectName(QStringLiteral("markAllReadAction"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    // Only while the posts list shows: in Drafts mode the keys do nothing.
    action->setShortcutContext(Qt::WindowShortcut);
    postsList->setContextMenuPolicy(Qt::ActionsContextMenu);
    postsList->addAction(action);
    QObject::connect(action, &QAction::triggered, window, guarded([this] { markAllReadClick(); }));
}

bool PostsController::showNextNewPost(bool forward) {
    const int count = postsList->count();
    const int current = postsList->currentRow();
    int place = current < 0 ? (forward ? -1 : count) : postsList->placeOfRow(current);
    for (place += forward ? 1 : -1; place >= 0 && place < postsList->count(); place += forward ? 1 : -1) {
        const int row = postsList->rowAtPlace(place);
        const TMyRec& rec = posts_.at(row);
        // A closed post holding a new reply opens on the way; going back, the way goes on from
        // its last reply.
        if (!(rec.isNew && !rec.ignored) && posts_.threaded() && posts_.isCollapsed(rec.cid) &&
            hasNewBelow(posts_, posts_.postOfRow(row))) {
            const std::string cid = rec.cid;
            model_->change([&] { posts_.setCollapsed(cid, false); });
            place = postsList->placeOfRow(posts_.rowOf(cid));
            if (!forward) {
                const int depth = posts_.depthOfRow(posts_.rowOf(cid));
                int end = place + 1;
                while (end < postsList->count() && posts_.depthOfRow(postsList->rowAtPlace(end)) > depth) ++end;
                place = end;
            }
            continue;
        }
        if (!rec.isNew || rec.ignored) continue;
        postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        postsList->scrollToRow(row);
        postsListClick();
        return true;
    }
    return false;
}

void PostsController::pageThroughPost() {
    QScrollBar* bar = currentPost->verticalScrollBar();
    if (posts_.shownRow() >= 0 && bar->value() < bar->maximum()) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    }
    if (!showNextNewPost(true)) QApplication::beep();
}

void PostsController::showPostsListMenu() {
    // As a right click: the focused post is shown first, then its menu opens beside it.
    const int row = postsList->currentRow();
    if (row >= 0 && !postsList->isRowSelected(row)) postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    postsListClick();
    const QRect at = row >= 0 ? postsList->rowRect(row) : QRect();
    const QPoint local = at.isValid() ? QPoint(at.left() + 16, at.bottom()) : QPoint(0, 0);
    QMenu::exec(postsList->actions(), postsList->viewport()->mapToGlobal(local), nullptr, postsList);
}
