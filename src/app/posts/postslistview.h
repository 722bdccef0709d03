#pragma once
#include <QItemSelectionModel>
#include <QListView>

#include <vector>

namespace corvada {

// The posts list: a view over the open forum's PostsListModel, with the row-based calls the
// window's handlers and tests use.
class PostsListView : public QListView {
public:
    explicit PostsListView(QWidget* parent = nullptr) : QListView(parent) {}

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
    // The selected rows, in list order.
    std::vector<int> selectedRows() const;
    void scrollToRow(int row);
    QRect rowRect(int row) const;
};

}  // namespace corvada
