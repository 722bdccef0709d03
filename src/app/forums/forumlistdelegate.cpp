/*
 * Paints a marker at the trailing end of each forum entry: a count of new posts, a "not refreshed"
 * mark, or both. initStyleOption shortens the entry's name, and paint draws the marker into the
 * space left. Both take the marker's rectangle from markerRect with the same text and font, so the
 * name and the marker agree on where the marker begins. The entry's text itself is never changed
 * in the model.
 */
#include "app/forums/forumlistdelegate.h"

#include <QCoreApplication>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace corvada {

QString ForumListDelegate::countText(int newPosts) {
    // Zero or negative counts give an empty string, so no marker is drawn.
    return newPosts > 0 ? QCoreApplication::translate("ForumListDelegate", "%1 new").arg(newPosts) : QString();
}

QString ForumListDelegate::markerText(int newPosts, bool refreshFailed) {
    // In the untranslated texts, (3, false) gives "3 new", (0, true) gives "not refreshed", and
    // (3, true) gives "3 new, not refreshed".
    const QString count = countText(newPosts);
    if (!refreshFailed) return count;
    const QString mark = QCoreApplication::translate("ForumListDelegate", "not refreshed");
    return count.isEmpty() ? mark : QCoreApplication::translate("ForumListDelegate", "%1, %2").arg(count, mark);
}

QFont ForumListDelegate::markerFont(const QFont& base, bool failed) {
    QFont font = base;
    // Counts are bold. A failure mark, alone or with a count, is italic instead.
    font.setBold(!failed);
    font.setItalic(failed);
    return font;
}

namespace {
constexpr int kEndMargin = 6;  // between the marker and the entry's trailing edge
constexpr int kGap = 12;       // between the name and the marker
}  // namespace

QRect ForumListDelegate::markerRect(const QStyleOptionViewItem& option, const QString& marker, const QFont& font) {
    if (marker.isEmpty()) return {};
    // A marker wider than most of the entry is cut too, so that some of the name shows.
    const int width = std::min(QFontMetrics(font).horizontalAdvance(marker) + 1, option.rect.width() * 2 / 3);
    QRect rect = option.rect;
    // At the row's trailing end: the right, or the left in a mirrored window.
    if (option.direction == Qt::RightToLeft)
        rect.setRect(rect.left() + kEndMargin, rect.top(), width, rect.height());
    else
        rect.setRect(rect.right() - kEndMargin - width + 1, rect.top(), width, rect.height());
    return rect;
}

void ForumListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    OwnDirectionDelegate::initStyleOption(option, index);
    // Any non-empty reason in the role means the last refresh failed.
    const bool failed = !index.data(kRefreshFailedRole).toString().isEmpty();
    const QString marker = markerText(index.data(kNewPostsRole).toInt(), failed);
    const QRect markerAt = markerRect(*option, marker, markerFont(option->font, failed));
    if (markerAt.isEmpty()) return;
    // The style draws the name inside the entry less its text margins on both sides.
    const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1);
    // Continuing the example with a frame margin of 2, margins is 6 and room = 200 - 91 - 6 - 12 -
    // 6 = 85 pixels for the name.
    const int room = option->rect.width() - markerAt.width() - kEndMargin - kGap - margins;
    // Clamping at zero keeps the width passed to elidedText non-negative when the marker takes the
    // whole entry.
    option->text = QFontMetrics(option->font).elidedText(option->text, Qt::ElideRight, std::max(room, 0));
}

void ForumListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The base class paints the already shortened name, and the marker is then drawn over the
    // trailing end.
    OwnDirectionDelegate::paint(painter, option, index);
    const bool failed = !index.data(kRefreshFailedRole).toString().isEmpty();
    const QString count = markerText(index.data(kNewPostsRole).toInt(), failed);
    if (count.isEmpty()) return;
    // save and restore keep the marker's font and pen from carrying over to whatever the painter
    // draws next.
    painter->save();
    const QFont font = markerFont(option.font, failed);
    painter->setFont(font);
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected
                                             ? QPalette::HighlightedText
                                             : QPalette::Text));
    const QRect at = markerRect(option, count, font);
    // visualAlignment turns AlignRight into left alignment in a right-to-left row. The text is
    // elided again to the rectangle, since markerRect may have capped its width at two thirds of
    // the entry.
    painter->drawText(at, QStyle::visualAlignment(option.direction, Qt::AlignRight | Qt::AlignVCenter),
                      QFontMetrics(font).elidedText(inOwnDirection(count, option.direction), Qt::ElideRight,
                                                    at.width()));
    painter->restore();
}

}  // namespace corvada
