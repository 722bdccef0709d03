#include "app/posts/postslistview.h"

#include <algorithm>

namespace corvada {

int PostsListView::count() const { return model() ? model()->rowCount() : 0; }

int PostsListView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PostsListView::setCurrentRow(int row, QItemSelectionModel::SelectionFlags flags) {
    if (!selectionModel()) return;
    const QModelIndex index = row < 0 ? QModelIndex() : model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, flags);
}

QString PostsListView::rowText(int row) const {
    return model() ? model()->index(row, 0).data(Qt::DisplayRole).toString() : QString();
}

bool PostsListView::isRowSelected(int row) const {
    return selectionModel() && selectionModel()->isSelected(model()->index(row, 0));
}

void PostsListView::setRowSelected(int row, bool selected) {
    if (!selectionModel()) return;
    selectionModel()->select(model()->index(row, 0),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

std::vector<int> PostsListView::selectedRows() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PostsListView::scrollToRow(int row) {
    if (model() && row >= 0) scrollTo(model()->index(row, 0));
}

QRect PostsListView::rowRect(int row) const { return visualRect(model()->index(row, 0)); }

}  // namespace corvada
