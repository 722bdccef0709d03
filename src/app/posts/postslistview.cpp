/*
 * Wraps the posts model in a sorting proxy and translates between the model's rows and the places
 * shown, so every public call takes and returns source rows whatever the order on screen. Until
 * setSourceModel has run there is no proxy, and the row calls return -1, 0, empty results or do
 * nothing. The proxy's lessThan keeps a threaded list grouped by the head row of each thread. It
 * orders threads by the head post's sort value, or by the thread's latest time for the date
 * column. When the list is threaded, a left click on a title's arrow and the plain Left and Right
 * keys go to the toggle callback instead of the tree view.
 */
#include "app/posts/postslistview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

#include <algorithm>

#include "app/posts/postslistmodel.h"

namespace corvada {

namespace {

using Model = PostsListModel;

// Sorted as conversations, whole threads move: by their first post's title or author, or by
// their latest post for the date. A thread's rows keep their own order either way round.
class ThreadSortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Receives source indexes. Flat rows compare by the sort role alone. Rows of different threads
    // compare through their head rows, which kHeadRowRole gives as source rows. For the date
    // column the comparison uses the thread's latest time, so a thread with a fresh reply rises in
    // a descending sort. When the heads compare equal, or both rows share one head, the decision
    // falls to the row numbers below.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        if (!left.data(Model::kThreadedRole).toBool()) return QSortFilterProxyModel::lessThan(left, right);
        const int leftHead = left.data(Model::kHeadRowRole).toInt();
        const int rightHead = right.data(Model::kHeadRowRole).toInt();
        if (leftHead != rightHead) {
            const QModelIndex a = sourceModel()->index(leftHead, left.column());
            const QModelIndex b = sourceModel()->index(rightHead, left.column());
            if (left.column() == Model::kDateColumn) {
                const qint64 x = a.data(Model::kThreadLastRole).toLongLong();
                const qint64 y = b.data(Model::kThreadLastRole).toLongLong();
                if (x != y) return x < y;
            } else if (QSortFilterProxyModel::lessThan(a, b)) {
                return true;
            } else if (QSortFilterProxyModel::lessThan(b, a)) {
                return false;
            }
        }
        // A descending sort asks the other way round: the rows of a thread, and threads alike,
        // stay in the list's own order.
        const int x = leftHead != rightHead ? leftHead : left.row();
        const int y = leftHead != rightHead ? rightHead : right.row();
        // Qt's descending sort calls lessThan with the pair swapped, and answering x > y cancels
        // that swap. For example, with rows 4 and 5 of one thread, the descending sort asks
        // lessThan(5, 4), gets true, and row 4 still shows above row 5.
        return sortOrder() == Qt::AscendingOrder ? x < y : x > y;
    }
};

}  // namespace

// No branches and no expanding: every row is a top-level row of a flat model, and nesting is
// expressed only through the depth role and threadIndent.
PostsListView::PostsListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clicking a header sorts by it, again reverses, a third time goes back to index order.
    header()->setSortIndicatorClearable(true);
    // Section -1 shows no indicator, so the list starts in the model's own order.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setSectionsMovable(false);
}

// The proxy compares kSortRole values, case-insensitively and by locale. Sorting is enabled after
// setModel, so that a header click sorts this proxy.
void PostsListView::setSourceModel(QAbstractItemModel* source) {
    sorted_ = new ThreadSortProxy(this);
    sorted_->setSourceModel(source);
    sorted_->setSortRole(Model::kSortRole);
    sorted_->setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted_->setSortLocaleAware(true);
    setModel(sorted_);
    setSortingEnabled(true);
}

// Maps a source row to its proxy index. It returns an invalid index before setSourceModel or for a
// negative row, so rowText then gives an empty string and placeOfRow gives -1.
QModelIndex PostsListView::shownIndex(int row, int column) const {
    if (!sorted_ || row < 0) return {};
    return sorted_->mapFromSource(sorted_->sourceModel()->index(row, column));
}

int PostsListView::count() const { return model() ? model()->rowCount() : 0; }

int PostsListView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && sorted_ ? sorted_->mapToSource(current).row() : -1;
}

void PostsListView::setCurrentRow(int row, QItemSelectionModel::SelectionFlags flags) {
    if (!selectionModel()) return;
    // Rows widens the change from one cell to the whole row. NoUpdate is kept bare so that only
    // the focus moves.
    if (flags != QItemSelectionModel::NoUpdate) flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(shownIndex(row), flags);
}

QString PostsListView::rowText(int row) const { return shownIndex(row).data(Qt::DisplayRole).toString(); }

bool PostsListView::isRowSelected(int row) const {
    return selectionModel() && selectionModel()->isSelected(shownIndex(row));
}

void PostsListView::setRowSelected(int row, bool selected) {
    if (!selectionModel()) return;
    selectionModel()->select(shownIndex(row), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                  QItemSelectionModel::Rows);
}

void PostsListView::selectRows(const std::vector<int>& rows) {
    if (!selectionModel() || !sorted_) return;
    // The rows as ranges of neighbours: selecting thousands of rows one by one is slow.
    QItemSelection selection;
    const QAbstractItemModel* source = sorted_->sourceModel();
    const int last = source->columnCount() - 1;
    // Consecutive numbers merge into one range spanning every column. For example, {3,4,5,9} gives
    // two ranges: rows 3 to 5, and row 9. Unsorted or repeated input only makes more ranges. An
    // empty vector clears the selection.
    for (size_t i = 0; i < rows.size();) {
        size_t end = i;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
        selection.select(source->index(rows[i], 0), source->index(rows[end], last));
        i = end + 1;
    }
    // One mapped selection, applied in a single call. ClearAndSelect drops whatever was selected
    // before.
    selectionModel()->select(sorted_->mapSelectionFromSource(selection),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<int> PostsListView::selectedRows() const {
    std::vector<int> rows;
    if (!selectionModel() || !sorted_) return rows;
    // selectedRows yields one index per fully selected row. These are mapped back to source rows
    // and then sorted, because the proxy order need not match model order.
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(sorted_->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PostsListView::scrollToRow(int row) {
    if (row >= 0) scrollTo(shownIndex(row));
}

QRect PostsListView::rowRect(int row) const { return visualRect(shownIndex(row)); }

int PostsListView::placeOfRow(int row) const {
    const QModelIndex index = shownIndex(row);
    // A place is the row number in the proxy, which is the position on screen.
    return index.isValid() ? index.row() : -1;
}

int PostsListView::rowAtPlace(int place) const {
    if (!sorted_ || place < 0 || place >= sorted_->rowCount()) return -1;
    return sorted_->mapToSource(sorted_->index(place, 0)).row();
}

int PostsListView::sortColumn() const { return header()->sortIndicatorSection(); }

Qt::SortOrder PostsListView::sortOrder() const { return header()->sortIndicatorOrder(); }

void PostsListView::sortBy(int column, Qt::SortOrder order) {
    // Any column outside the header becomes -1. With the clearable indicator, this returns the
    // list to the model's order.
    if (column < 0 || column >= header()->count()) column = -1;
    header()->setSortIndicator(column, order);
}

}  // namespace corvada

namespace corvada {

// The threaded flag is read from the first row; an empty list counts as flat.
bool PostsListView::threaded() const { return model() && model()->index(0, 0).data(Model::kThreadedRole).toBool(); }

// For example, depth 2 with indentation 20 and a font height of 14 gives 2*20+14 = 54 pixels.
int PostsListView::threadIndent(int depth) const { return depth * indentation() + fontMetrics().height(); }

QRect PostsListView::arrowRect(int row) const {
    const QModelIndex index = shownIndex(row, Model::kTitleColumn);
    if (!index.data(Model::kHasRepliesRole).toBool()) return {};
    const QRect cell = visualRect(index);
    const int width = fontMetrics().height();
    // The arrow is a font-height-wide strip ending where the title's indent ends. For example,
    // with cell left 100, depth 1, indentation 20 and height 14: 100+34-14 = 120, so the strip
    // runs from x 120, 14 wide. QStyle::visualRect mirrors it in a right-to-left layout.
    const QRect logical(cell.left() + threadIndent(index.data(Model::kDepthRole).toInt()) - width, cell.top(), width,
                        cell.height());
    return QStyle::visualRect(layoutDirection(), cell, logical);
}

void PostsListView::mousePressEvent(QMouseEvent* event) {
    if (threaded() && toggle_ && event->button() == Qt::LeftButton) {
        const QModelIndex at = indexAt(event->position().toPoint());
        const int row = at.isValid() ? sorted_->mapToSource(at).row() : -1;
        if (row >= 0 && arrowRect(row).contains(event->position().toPoint())) {
            // Passes the collapsed flag as expand: a closed post opens and an open post closes.
            toggle_(row, at.data(Model::kCollapsedRole).toBool());
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void PostsListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is ignored, so the arrow keys of the number pad count as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int row = currentRow();
    if (!threaded() || !toggle_ || !plain || row < 0 || (key != Qt::Key_Left && key != Qt::Key_Right)) {
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
    // The arrow towards the text opens, in either direction of writing.
    const bool open = (key == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
    const QModelIndex index = shownIndex(row);
    const bool replies = index.data(Model::kHasRepliesRole).toBool();
    const bool collapsed = index.data(Model::kCollapsedRole).toBool();
    // Opening a closed post, or closing an open one, toggles it. Any other combination moves the
    // focus instead.
    if (replies && open == collapsed) {
        toggle_(row, open);
        return;
    }
    // Open already: to the first reply; closed or without replies: to the post it answers.
    const int depth = index.data(Model::kDepthRole).toInt();
    int place = placeOfRow(row);
    int target = -1;
    if (open && replies) {
        // A shown reply sits right below its parent, so the next place holds the first reply.
        target = rowAtPlace(place + 1);
    } else if (!open && depth > 0) {
        // Walks up the places to the nearest row with a smaller depth. For example, from depth 2
        // at place 7 it checks places 6, 5 and so on, until it finds a row at depth 0 or 1.
        while (--place >= 0 && target < 0) {
            const int up = rowAtPlace(place);
            if (shownIndex(up).data(Model::kDepthRole).toInt() < depth) target = up;
        }
    }
    if (target >= 0) {
        setCurrentRow(target, QItemSelectionModel::ClearAndSelect);
        scrollToRow(target);
    }
}

}  // namespace corvada
