#pragma once
// Texts written the other way from the window keep their own direction: an English text in a
// right-to-left window still reads from its left, keeps its "!" and its count where they were
// written, and a long one is cut at its own end.
#include <QGuiApplication>
#include <QString>
#include <QStyledItemDelegate>

namespace corvada {

// text marked (with invisible embedding marks) to be shown in its own direction, that of its
// first letter, inside a layout of the given direction; unchanged when the two agree.
QString inOwnDirection(const QString& text, Qt::LayoutDirection layout = QGuiApplication::layoutDirection());

// The entries of a list laid out as the list's direction has them (leading edge, icons), each
// entry's text in its own direction, so an elided one ends in "…" at its own end.
class OwnDirectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace corvada
