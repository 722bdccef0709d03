#include "app/forums/forumlistdelegate.h"

#include <QPainter>

namespace corvada {

QString ForumListDelegate::countText(int newPosts) {
    return newPosts > 0 ? QStringLiteral("%1 new").arg(newPosts) : QString();
}

void ForumListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const QString count = countText(index.data(kNewPostsRole).toInt());
    if (count.isEmpty()) return;
    painter->save();
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected
                                             ? QPalette::HighlightedText
                                             : QPalette::Text));
    painter->drawText(option.rect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, count);
    painter->restore();
}

}  // namespace corvada
