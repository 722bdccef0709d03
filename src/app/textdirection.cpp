#include "app/textdirection.h"

namespace corvada {

namespace {

constexpr char16_t kLeftToRightEmbedding = 0x202A;
constexpr char16_t kRightToLeftEmbedding = 0x202B;
constexpr char16_t kPopDirectionalFormatting = 0x202C;

}  // namespace

QString inOwnDirection(const QString& text, Qt::LayoutDirection layout) {
    const Qt::LayoutDirection own = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (text.isEmpty() || own == layout) return text;
    // An embedding rather than an isolate: eliding drops the closing mark with the text's end,
    // and the "…" it adds stays inside, at the text's own end.
    return QChar(own == Qt::LeftToRight ? kLeftToRightEmbedding : kRightToLeftEmbedding) + text +
           QChar(kPopDirectionalFormatting);
}

void OwnDirectionDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = inOwnDirection(option->text, option->direction);
}

}  // namespace corvada
