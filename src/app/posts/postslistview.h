#pragma once
#include <QItemSelectionModel>
#include <QTreeView>

#include <functional>
#include <vector>

class QSortFilterProxyModel;

namespace corvada {

// The posts list: a view over the open forum's PostsListModel with a column each for title,
// author and date, sorted by a column (a click on its header) or in index order. Rows in its
// calls are the model's rows (the open forum's listed posts), whatever the order shown; the
// window's handlers and tests use these calls.
// Listed as conversations, a title is indented by its depth, a post with replies has an arrow
// before it (a click on it, or the Right and Left keys, open and close its replies; mirrored in
// a right-to-left window), and a sort orders whole threads, each reply staying under its parent.
class PostsListView : public QTreeView {
public:
    explicit PostsListView(QWidget* parent = nullptr);

    // Lists the rows of source (the view keeps its sorting between them and itself).
    void setSourceModel(QAbstractItemModel* source);

    int count() const;
    // The focused row, or -1.
    int currentRow() const;
    // Focuses row (-1: none) with the selection change flags names; without flags the row is
    // added to the selection, as a list widget does.
    void setCurrentRow(int row, QItemSelectionModel::SelectionFlags flags);
    void setCurrentRow(int row) { setCurrentRow(row, QItemSelectionModel::SelectCurrent); }
    QString rowText(int row) const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    // Selects exactly these rows (in model order).
    void selectRows(const std::vector<int>& rows);
    // The selected rows, in model order.
    std::vector<int> selectedRows() const;
    void scrollToRow(int row);
    QRect rowRect(int row) const;

    // Where a row stands in the order shown, and the row shown at a place (-1 when none).
    int placeOfRow(int row) const;
    int rowAtPlace(int place) const;

    // The order shown: a column and its direction, or -1 for index order.
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;
    void sortBy(int column, Qt::SortOrder order);

    // Runs when the member opens (expand) or closes a post's replies.
    void setThreadToggle(std::function<void(int row, bool expand)> toggle) { toggle_ = std::move(toggle); }
    // The room a row's title is moved in by: its depth and the arrow's place.
    int threadIndent(int depth) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool threaded() const;
    // Where the arrow before a row's title is, or an empty rect when it has none.
    QRect arrowRect(int row) const;
    std::function<void(int row, bool expand)> toggle_;
    QModelIndex shownIndex(int row, int column = 0) const;
    QSortFilterProxyModel* sorted_ = nullptr;
};

}  // namespace corvada
