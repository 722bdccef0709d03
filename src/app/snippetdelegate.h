#pragma once
#include <QStyledItemDelegate>

// Draws a search result as its title with, below it, the snippet (HTML, matched words highlighted)
// held in kSnippetRole; results without a snippet are drawn as plain titles.
class SnippetDelegate : public QStyledItemDelegate {
public:
    static constexpr int kSnippetRole = Qt::UserRole + 2;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
