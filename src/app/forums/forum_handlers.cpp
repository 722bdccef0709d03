// Window handlers of the forum subsystem (creating, joining, listing, opening and controlling
// forums) on the main window: their connections, the forum list and the "Control forum" rule.
#include <QCoreApplication>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>

#include <functional>
#include <utility>

#include "app/forums/forumscontroller.h"
#include "app/forums/forumlistdelegate.h"
#include "posts/newpostcount.h"
#include "app/corvadaapplication.h"
#include "forums/forumfolder.h"
#include "forums/forumselection.h"
#include "storage/programfolder.h"

using corvada::guarded;

namespace {

// What a screen reader says for a forum entry: its id and what the delegate draws beside it.
void describeEntry(QListWidgetItem* item) {
    using corvada::ForumListDelegate;
    const QString marker =
        ForumListDelegate::markerText(item->data(ForumListDelegate::kNewPostsRole).toInt(),
                                      !item->data(ForumListDelegate::kRefreshFailedRole).toString().isEmpty());
    item->setData(Qt::AccessibleTextRole,
                  marker.isEmpty() ? item->text() : item->text() + QStringLiteral(", ") + marker);
}

// Reports double clicks on a widget that has no signal for them (a one-line edit).
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), onDoubleClick_(std::move(onDoubleClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            onDoubleClick_();
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> onDoubleClick_;
};

bool isInside(const QWidget* w, const QWidget* page) {
    return w && (w == page || page->isAncestorOf(w));
}

}  // namespace

void ForumsController::connectHandlers(QWidget* window) {
    QObject::connect(createForumBtn, &QPushButton::clicked, window,
                     guarded([this] { createForumBtnClick(); }));
    QObject::connect(joinForumBtn, &QPushButton::clicked, window,
                     guarded([this] { joinForumBtnClick(); }));
    QObject::connect(joinedForumList, &QListWidget::itemClicked, window,
                     guarded([this] { joinedForumListClick(); }));
    QObject::connect(joinedForumList, &QListWidget::itemDoubleClicked, window,
                     guarded([this] { joinedForumListDblClick(); }));
    QObject::connect(Label16, &corvada::LinkLabel::clicked, window,
                     guarded([this] { Label16Click(); }));
    QObject::connect(PageControl1, &QTabWidget::currentChanged, window, guarded([this] {
                         // Showing the "Forums" tab moves the user into it.
                         if (PageControl1->currentWidget() == TabSheet2) TabSheet2Enter();
                         // The fee is asked of the web site only once the member looks at the
                         // form that shows it, never at start-up.
                         if (PageControl1->currentWidget()->isAncestorOf(minFees)) fetchMinimumFee();
                         PageControl1Change();
                     }));
    // The focus entering the "Forums" tab from elsewhere in this window (a message box or
    // another window handing the focus back does not count).
    QObject::connect(qApp, &QApplication::focusChanged, window,
                     [this, window](QWidget* old, QWidget* now) {
                         if (!old || old->window() != window || isInside(old, TabSheet2)) return;
                         if (isInside(now, TabSheet2))
                             corvada::runHandler([this] { TabSheet2Enter(); });
                     });
    QObject::connect(controlForumbtn, &QPushButton::clicked, window,
                     guarded([this] { controlForumbtnClick(); }));
    QObject::connect(addQuibsLabel, &corvada::LinkLabel::clicked, window,
                     guarded([this] { extraQuibsDblClick(); }));
    extraQuibs->installEventFilter(new DoubleClickFilter(
        window, [this] { corvada::runHandler([this] { extraQuibsDblClick(); }); }));
}

ForumsController::ForumsController(const ForumWidgets& widgets, const Session& session,
                                   ForumViewState& view, corvada::JoinedForums& joined, ForumSteps steps)
    : ForumWidgets(widgets), session_(session), view(view), joined_(joined), steps_(std::move(steps)) {
    joinedForumList->setItemDelegate(new corvada::ForumListDelegate(joinedForumList));
}

void ForumsController::refreshForumList() {
    // Only a forum joined since the last listing has its stored index counted.
    const std::string& folder = session().programFolder;
    joined_.setForums(corvada::listForums(folder),
                      [&](const std::string& id) { return corvada::storedNewPostCount(folder, id); });
    joinedForumList->clear();
    for (const corvada::JoinedForum& forum : joined_.forums()) {
        joinedForumList->addItem(QString::fromStdString(forum.id));
        showEntry(forum);
    }
    if (steps_.forumsListed) steps_.forumsListed();
}

void ForumsController::showRefreshFailure(const std::string& forumId, const std::string& error) {
    joined_.setRefreshError(forumId, error);
}

void ForumsController::showEntry(const corvada::JoinedForum& forum) {
    const QString id = QString::fromStdString(forum.id);
    for (QListWidgetItem* item : joinedForumList->findItems(id, Qt::MatchExactly)) {
        item->setData(corvada::ForumListDelegate::kNewPostsRole, forum.newPosts);
        item->setData(corvada::ForumListDelegate::kRefreshFailedRole, QString::fromStdString(forum.refreshError));
        item->setToolTip(forum.refreshError.empty()
                             ? QString()
                             : QCoreApplication::translate("ForumsController", "Could not refresh this forum: %1")
                                   .arg(QString::fromStdString(forum.refreshError)));
        describeEntry(item);
    }
}

void ForumsController::openForum(const std::string& forumId) {
    const auto items = joinedForumList->findItems(QString::fromStdString(forumId), Qt::MatchExactly);
    if (items.isEmpty()) return;
    joinedForumList->setCurrentItem(items.front());
    joinedForumListDblClick();
}

void ForumsController::showNewPostCount(const std::string& forumId, int newPosts) {
    joined_.setNewPosts(forumId, newPosts);
}

void ForumsController::updateControlForumButton() {
    const auto id = corvada::selectedText(joinedForumList);
    if (PageControl1->currentWidget() != TabSheet2 || !id) {
        controlForumbtn->hide();
        return;
    }
    controlForumbtn->setVisible(corvada::isCreatorFolder(corvada::forumFolder(session().programFolder, *id)));
}

void ForumsController::PageControl1Change() { updateControlForumButton(); }

// Rebuilding the list drops the selection, and the "Control forum" button follows it. The view
// follows it too: with no forum selected, the description of the last one would pass for the
// selection's, so the welcome document takes its place, as at start-up.
void ForumsController::TabSheet2Enter() {
    refreshForumList();
    updateControlForumButton();
    QFile welcome(
        QString::fromStdString(corvada::ProgramFolder(session().programFolder).welcomeDocument()));
    if (welcome.open(QIODevice::ReadOnly))
        forumDesc->loadRtf(welcome.readAll());
    else
        forumDesc->clear();
}
