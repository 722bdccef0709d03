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
#include "storage/programfolder.h"

using corvada::guarded;

namespace {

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
    QObject::connect(joinedForumList, &QAbstractItemView::clicked, window,
                     guarded([this] { joinedForumListClick(); }));
    QObject::connect(joinedForumList, &QAbstractItemView::doubleClicked, window,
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
    QObject::connect(saveCredentialsBtn, &QPushButton::clicked, window,
                     guarded([this] { saveCredentialsBtnClick(); }));
    QObject::connect(addQuibsLabel, &corvada::LinkLabel::clicked, window,
                     guarded([this] { extraQuibsDblClick(); }));
    extraQuibs->installEventFilter(new DoubleClickFilter(
        window, [this] { corvada::runHandler([this] { extraQuibsDblClick(); }); }));
}

ForumsController::ForumsController(const ForumWidgets& widgets, const Session& session,
                                   ForumViewState& view, corvada::JoinedForums& joined, ForumSteps steps)
    : ForumWidgets(widgets), session_(session), view(view), joined_(joined), steps_(std::move(steps)) {
    joinedForumList->setForums(joined_);
    joinedForumList->setItemDelegate(new corvada::ForumListDelegate(joinedForumList));
}

void ForumsController::refreshForumList() {
    // Only a forum joined since the last listing has its stored index counted. The list is a
    // view over joined_: its rows follow, and the selection stays on the forum it was on.
    const std::string& folder = session().programFolder;
    joined_.setForums(corvada::listForums(folder),
                      [&](const std::string& id) { return corvada::storedNewPostCount(folder, id); });
    if (steps_.forumsListed) steps_.forumsListed();
}

void ForumsController::showRefreshFailure(const std::string& forumId, const std::string& error) {
    joined_.setRefreshError(forumId, error);
}

void ForumsController::openForum(const std::string& forumId) {
    if (!joinedForumList->selectForum(QString::fromStdString(forumId))) return;
    joinedForumListDblClick();
}

void ForumsController::showNewPostCount(const std::string& forumId, int newPosts) {
    joined_.setNewPosts(forumId, newPosts);
}

void ForumsController::updateControlForumButton() {
    const auto id = joinedForumList->selectedForum();
    if (PageControl1->currentWidget() != TabSheet2 || !id) {
        controlForumbtn->hide();
        saveCredentialsBtn->hide();
        return;
    }
    const bool creator = corvada::isCreatorFolder(corvada::forumFolder(session().programFolder, *id));
    controlForumbtn->setVisible(creator);
    saveCredentialsBtn->setVisible(creator);
}

void ForumsController::PageControl1Change() { updateControlForumButton(); }

// Entering the tab starts from no forum selected, and the "Control forum" button follows. The view
// follows it too: with no forum selected, the description of the last one would pass for the
// selection's, so the welcome document takes its place, as at start-up.
void ForumsController::TabSheet2Enter() {
    refreshForumList();
    joinedForumList->clearSelection();
    joinedForumList->setCurrentIndex({});
    updateControlForumButton();
    QFile welcome(
        QString::fromStdString(corvada::ProgramFolder(session().programFolder).welcomeDocument()));
    if (welcome.open(QIODevice::ReadOnly))
        forumDesc->loadRtf(welcome.readAll());
    else
        forumDesc->clear();
}
