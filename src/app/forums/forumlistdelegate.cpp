#include "app/forums/forumlistdelegate.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStyle>

namespace corvada {

QString ForumListDelegate::countText(int newPosts) {
    return newPosts > 0 ? QCoreApplication::translate("ForumListDelegate", "%1 new").arg(newPosts) : QString();
}

QString ForumListDelegate::markerText(int newPosts, bool refreshFailed) {
    const QString count = countText(newPosts);
    if (!refreshFailed) return count;
    const QString mark = QCoreApplication::translate("ForumListDelegate", "not refreshed");
    return count.isEmpty() ? mark : QCoreApplication::translate("ForumListDelegate", "%1, %2").arg(count, mark);
}

void ForumListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    OwnDirectionDelegate::paint(painter, option, index);
    const bool failed = !index.data(kRefreshFailedRole).toString().isEmpty();
    const QString count = markerText(index.data(kNewPostsRole).toInt(), failed);
    if (count.isEmpty()) return;
    painter->save();
    QFont bold = option.font;
    bold.setBold(!failed);
    bold.setItalic(failed);
    painter->setFont(bold);
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected
                                             ? QPalette::HighlightedText
                                             : QPalette::Text));
    // At the row's trailing end: the right, or the left in a mirrored window.
    const bool rtl = option.direction == Qt::RightToLeft;
    painter->drawText(option.rect.adjusted(rtl ? 6 : 0, 0, rtl ? 0 : -6, 0),
                      QStyle::visualAlignment(option.direction, Qt::AlignRight | Qt::AlignVCenter),
                      inOwnDirection(count, option.direction));
    painter->restore();
}

}  // namespace corvada
