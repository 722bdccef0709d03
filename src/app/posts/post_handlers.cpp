// The posts controller's construction and the connections of its handlers.
#include "app/posts/postscontroller.h"

#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include <utility>

#include "app/corvadaapplication.h"
#include "app/listkeys.h"
#include "app/shortcuts.h"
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
                      QListWidget* tagsList, QTextEdit* postView)
        : QObject(parent), form_(form), postsList_(postsList), tagsList_(tagsList), postView_(postView) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Space reads on, in the posts list or the post it shows (not while a draft is edited).
        if ((watched == postsList_ || watched == postView_) && e->type() == QEvent::KeyPress &&
            postsList_->isVisible() && postView_->isReadOnly() &&
            isShortcutKey("pageThroughPostAction", *static_cast<QKeyEvent*>(e))) {
            runHandler([this] { form_->pageThroughPost(); });
            return true;
        }
        if (watched == postsList_->viewport() && e->type() == QEvent::MouseButtonPress)
            runHandler([this] { form_->postsListMouseDown(); });
        // A right click has highlighted the post under it by now: it is shown, as a left click
        // would show it, before the menu opens, so the view, the "ignore" box and the title
        // never speak of another post than the highlighted one.
        else if (watched == postsList_->viewport() && e->type() == QEvent::ContextMenu)
            runHandler([this] { form_->postsListClick(); });
        // Left and Right move between a reply and its post in conversations.
        else if (watched == postsList_ && e->type() == QEvent::KeyRelease &&
                 (corvada::movesListFocus(static_cast<QKeyEvent*>(e)->key()) ||
                  static_cast<QKeyEvent*>(e)->key() == Qt::Key_Left ||
                  static_cast<QKeyEvent*>(e)->key() == Qt::Key_Right))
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
    QTextEdit* postView_;
};

// Rows as wide as the list whatever their title's length (the view lays rows out at least as
// wide as its viewport), so titles are elided at the list's edge. In conversations a title
// stands in by its depth, after the arrow of a post with replies.
class NarrowRowDelegate : public OwnDirectionDelegate {
public:
    explicit NarrowRowDelegate(PostsListView* view) : OwnDirectionDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = OwnDirectionDelegate::sizeHint(option, index);
        size.setWidth(1);
        return size;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.column() != PostsListModel::kTitleColumn || !index.data(PostsListModel::kThreadedRole).toBool()) {
            OwnDirectionDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem whole(option);
        initStyleOption(&whole, index);
        const QStyle* style = view_->style();
        // The selection and hover show under the indent too.
        whole.text.clear();
        whole.icon = QIcon();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &whole, painter, view_);
        const QRect cell = option.rect;
        const int indent = std::min(view_->threadIndent(index.data(PostsListModel::kDepthRole).toInt()),
                                    std::max(0, cell.width() - 2 * view_->indentation()));
        if (index.data(PostsListModel::kHasRepliesRole).toBool()) {
            QStyleOption arrow;
            arrow.initFrom(view_);
            arrow.state = whole.state;
            arrow.rect = QStyle::visualRect(option.direction, cell,
                                            QRect(cell.left() + indent - view_->fontMetrics().height(), cell.top(),
                                                  view_->fontMetrics().height(), cell.height()));
            const bool closed = index.data(PostsListModel::kCollapsedRole).toBool();
            const auto sign = !closed ? QStyle::PE_IndicatorArrowDown
                              : option.direction == Qt::RightToLeft ? QStyle::PE_IndicatorArrowLeft
                                                                    : QStyle::PE_IndicatorArrowRight;
            style->drawPrimitive(sign, &arrow, painter, view_);
        }
        QStyleOptionViewItem text(option);
        text.rect = QStyle::visualRect(option.direction, cell, cell.adjusted(indent, 0, 0, 0));
        OwnDirectionDelegate::paint(painter, text, index);
    }

private:
    PostsListView* view_;
};

}  // namespace

PostsController::PostsController(const PostWidgets& widgets, const Session& session,
                                 ForumViewState& view, PostSteps steps)
    : PostWidgets(widgets), session_(session), view(view), steps_(std::move(steps)), forum_(view.forum),
      posts_(forum_.posts()) {
    model_ = new PostsListModel(posts_, postsList);
    model_->setBaseFont(postsList->font());
    model_->setKeptCheck([this](const TMyRec& rec) { return documentKept(rec); });
    postsList->setSourceModel(model_);
    // "5 minutes ago" grows older while the list shows.
    datesTimer_.setInterval(60 * 1000);
    QObject::connect(&datesTimer_, &QTimer::timeout, postsList, [this] { model_->datesChanged(); });
    datesTimer_.start();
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
    // The model reads the posts this controller holds; the list may still lay out while the
    // window goes, so it must not outlive them.
    delete model_;
}

void PostsController::connectHandlers(QWidget* window) {
    // The tags list keeps its own order (ignoring letter case), which Qt's sorting would not.
    tagsList->setSortingEnabled(false);
    // All entries are one line high: lets a list of many thousand posts lay out at once.
    postsList->setUniformRowHeights(true);
    // Every title fits the list's width and a long one ends in "…": no row asks for more
    // width than the list has, so none is cut off behind a horizontal scroll bar.
    postsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    postsList->setTextElideMode(Qt::ElideRight);
    postsList->setItemDelegate(new NarrowRowDelegate(postsList));
    sizePostsColumns();
    QObject::connect(postsList->header(), &QHeaderView::sortIndicatorChanged, window,
                     guarded([this] { savePostsOrder(); }));

    auto* watcher = new PostsListsWatcher(window, this, postsList, tagsList, currentPost);
    postsList->viewport()->installEventFilter(watcher);
    postsList->installEventFilter(watcher);
    currentPost->installEventFilter(watcher);
    // Reading as news readers do; the keys act only while the posts list shows.
    addShortcut(postsList, "nextNewPostAction", [this] { (void)showNextNewPost(true); });
    addShortcut(postsList, "previousNewPostAction", [this] { (void)showNextNewPost(false); });
    openMenuByKeys(postsList, [this] { showPostsListMenu(); });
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
    QObject::connect(inReplyToLabel, &LinkLabel::clicked, window,
                     guarded([this] { showParentOfShownPost(); }));
    QObject::connect(newTagBtn, &QPushButton::clicked, window,
                     guarded([this] { newTagBtnClick(); }));
    QObject::connect(tagsLabel, &LinkLabel::clicked, window,
                     guarded([this] { tagsLabelClick(); }));
    QObject::connect(tagsList, &QListWidget::itemDoubleClicked, window,
                     guarded([this] { tagsListDblClick(); }));
    QObject::connect(sendPostBtn, &QPushButton::clicked, window,
                     guarded([this] { sendPostBtnClick(); }));
    addReplyActions(window);
    addKeepOfflineAction(window);
    addMarkAllReadAction(window);
    addSortActions(window);
    addConversationsAction(window);
}
