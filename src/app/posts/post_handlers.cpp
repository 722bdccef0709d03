// The posts controller's construction and the connections of its handlers.
#include "app/posts/postscontroller.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <utility>

#include "app/corvadaapplication.h"
#include "app/listkeys.h"
#include "app/posts/postslistmodel.h"
#include "app/prefetcher.h"
#include "app/textdirection.h"

using namespace corvada;

namespace {

// Mouse and key events of the two lists that their signals do not report: a press on the posts
// list (seen before the list changes its selection), its context menu, a key that moves the
// focused post, and a button released over the tags list.
class PostsListsWatcher : public QObject {
public:
    PostsListsWatcher(QObject* parent, PostsController* form, QAbstractItemView* postsList,
                      QListWidget* tagsList)
        : QObject(parent), form_(form), postsList_(postsList), tagsList_(tagsList) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == postsList_->viewport() && e->type() == QEvent::MouseButtonPress)
            runHandler([this] { form_->postsListMouseDown(); });
        // A right click has highlighted the post under it by now: it is shown, as a left click
        // would show it, before the menu opens, so the view, the "ignore" box and the title
        // never speak of another post than the highlighted one.
        else if (watched == postsList_->viewport() && e->type() == QEvent::ContextMenu)
            runHandler([this] { form_->postsListClick(); });
        else if (watched == postsList_ && e->type() == QEvent::KeyRelease &&
                 corvada::movesListFocus(static_cast<QKeyEvent*>(e)->key()))
            runHandler([this] { form_->postsListClick(); });
        else if (watched == tagsList_->viewport() && e->type() == QEvent::MouseButtonRelease) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
            runHandler([this, button] { form_->tagsListMouseUp(button); });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    PostsController* form_;
    QAbstractItemView* postsList_;
    QListWidget* tagsList_;
};

// Rows as wide as the list whatever their title's length (the view lays rows out at least as
// wide as its viewport), so titles are elided at the list's edge.
class NarrowRowDelegate : public OwnDirectionDelegate {
public:
    using OwnDirectionDelegate::OwnDirectionDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = OwnDirectionDelegate::sizeHint(option, index);
        size.setWidth(1);
        return size;
    }
};

}  // namespace

PostsController::PostsController(const PostWidgets& widgets, const Session& session,
                                 ForumViewState& view, PostSteps steps)
    : PostWidgets(widgets), session_(session), view(view), steps_(std::move(steps)), forum_(view.forum),
      posts_(forum_.posts()) {
    model_ = new PostsListModel(posts_, postsList);
    model_->setBaseFont(postsList->font());
    postsList->setModel(model_);
    readTimer_.setSingleShot(true);
    clickKeepTimer_.setSingleShot(true);
    QObject::connect(&clickKeepTimer_, &QTimer::timeout, postsList, [this] { runHandler([this] { keepClickedPost(); }); });
    QObject::connect(&readTimer_, &QTimer::timeout, postsList, [this] {
        // Still the post in view: it has been read.
        if (!readPendingCid_.empty() && posts_.shownCid() == readPendingCid_) markRead(posts_.rowOf(readPendingCid_));
    });
}

PostsController::~PostsController() {
    stopOpeningRefresh();
    prefetcher_.reset();  // stops the posts being kept behind and waits for them
}

void PostsController::connectHandlers(QWidget* window) {
    // The tags list keeps its own order (ignoring letter case), which Qt's sorting would not.
    tagsList->setSortingEnabled(false);
    // All entries are one line high: lets a list of many thousand posts lay out at once.
    postsList->setUniformItemSizes(true);
    // Every title fits the list's width and a long one ends in "…": no row asks for more
    // width than the list has, so none is cut off behind a horizontal scroll bar.
    postsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    postsList->setTextElideMode(Qt::ElideRight);
    postsList->setItemDelegate(new NarrowRowDelegate(postsList));

    auto* watcher = new PostsListsWatcher(window, this, postsList, tagsList);
    postsList->viewport()->installEventFilter(watcher);
    postsList->installEventFilter(watcher);
    tagsList->viewport()->installEventFilter(watcher);

    QObject::connect(RefreshLabel, &LinkLabel::clicked, window,
                     guarded([this] { RefreshLabelClick(); }));
    QObject::connect(postsList, &QAbstractItemView::clicked, window,
                     guarded([this] { postsListClick(); }));
    QObject::connect(postsList, &QAbstractItemView::doubleClicked, window,
                     guarded([this] { postsListDblClick(); }));
    QObject::connect(tagsList, &QListWidget::itemSelectionChanged, window,
                     [this] { takeTagSelection(); });
    // clicked() is the user's click only: setting the box while showing a post copies no marks.
    QObject::connect(ignoreUserChkbox, &QCheckBox::clicked, window,
                     guarded([this] { ignoreUserChkboxClick(); }));
    QObject::connect(authorLabel, &LinkLabel::doubleClicked, window,
                     guarded([this] { authorLabelClick(); }));
    QObject::connect(newTagBtn, &QPushButton::clicked, window,
                     guarded([this] { newTagBtnClick(); }));
    QObject::connect(tagsLabel, &LinkLabel::clicked, window,
                     guarded([this] { tagsLabelClick(); }));
    QObject::connect(tagsList, &QListWidget::itemDoubleClicked, window,
                     guarded([this] { tagsListDblClick(); }));
    QObject::connect(sendPostBtn, &QPushButton::clicked, window,
                     guarded([this] { sendPostBtnClick(); }));
    addKeepOfflineAction(window);
    addMarkAllReadAction(window);
}
