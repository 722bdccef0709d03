#include "app/posts/postslistview.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>

#include <algorithm>

namespace corvada {

PostsListView::PostsListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clicking a header sorts by it, again reverses, a third time goes back to index order.
    header()->setSortIndicatorClearable(true);
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setSectionsMovable(false);
}

void PostsListView::setSourceModel(QAbstractItemModel* source) {
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(source);
    sorted_->setSortRole(Qt::UserRole + 5);  // PostsListModel::kSortRole
    sorted_->setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted_->setSortLocaleAware(true);
    setModel(sorted_);
    setSortingEnabled(true);
}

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
    for (size_t i = 0; i < rows.size();) {
        size_t end = i;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
        selection.select(source->index(rows[i], 0), source->index(rows[end], last));
        i = end + 1;
    }
    selectionModel()->select(sorted_->mapSelectionFromSource(selection),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<int> PostsListView::selectedRows() const {
    std::vector<int> rows;
    if (!selectionModel() || !sorted_) return rows;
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
    return index.isValid() ? index.row() : -1;
}

int PostsListView::rowAtPlace(int place) const {
    if (!sorted_ || place < 0 || place >= sorted_->rowCount()) return -1;
    return sorted_->mapToSource(sorted_->index(place, 0)).row();
}

int PostsListView::sortColumn() const { return header()->sortIndicatorSection(); }

Qt::SortOrder PostsListView::sortOrder() const { return header()->sortIndicatorOrder(); }

void PostsListView::sortBy(int column, Qt::SortOrder order) {
    if (column < 0 || column >= header()->count()) column = -1;
    header()->setSortIndicator(column, order);
}

}  // namespace corvada
