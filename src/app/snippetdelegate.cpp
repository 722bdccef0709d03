#include "app/snippetdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>

namespace {

// The title in bold, the snippet below it in the list's font.
void layOut(QTextDocument& doc, const QStyleOptionViewItem& option, const QModelIndex& index) {
    doc.setDefaultFont(option.font);
    // Placed at the list's leading edge, mirrored with the window; the title and the snippet keep
    // the direction of their own text, as the post does.
    QTextOption text = doc.defaultTextOption();
    text.setAlignment(QStyle::visualAlignment(option.direction, Qt::AlignLeft));
    doc.setDefaultTextOption(text);
    doc.setDocumentMargin(2);
    doc.setHtml(QStringLiteral("<div><b>") + index.data(Qt::DisplayRole).toString().toHtmlEscaped() +
                QStringLiteral("</b></div><div>") + index.data(SnippetDelegate::kSnippetRole).toString() +
                QStringLiteral("</div>"));
    // Wrapped to the list's width, so a long snippet takes two lines rather than a scroll bar.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    doc.setTextWidth(view ? view->viewport()->width() - 4 : 300);
}

}  // namespace

void SnippetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(kSnippetRole).toString().isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QTextDocument doc;
    layOut(doc, opt, index);
    painter->save();
    painter->translate(opt.rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = opt.palette;
    if (opt.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
    doc.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize SnippetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(kSnippetRole).toString().isEmpty()) return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    layOut(doc, opt, index);
    return {int(doc.idealWidth()), int(doc.size().height())};
}
