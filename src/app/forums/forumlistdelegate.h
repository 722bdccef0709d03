#pragma once
#include <QStyledItemDelegate>

namespace corvada {

// Draws a joined forum's count of new posts at the right of its entry in the forum list; the
// entry's text stays the forum id, which the list's handlers read.
class ForumListDelegate : public QStyledItemDelegate {
public:
    static constexpr int kNewPostsRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // "3 new", or "" for none.
    static QString countText(int newPosts);
};

}  // namespace corvada
