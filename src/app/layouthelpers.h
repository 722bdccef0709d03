#pragma once
// Small builders shared by the files that lay out windows, so every widget gets its object name
// (tests and the style sheet find widgets by it) and every window its place the same way.
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QString>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "app/linklabel.h"
#include "app/uitext.h"

namespace corvada {

// w with its object name set; returns w so it can wrap the new expression.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// A named link label with its caption and hint.
inline LinkLabel* link(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* l = named(new LinkLabel(uiText(text), parent), name);
    setHint(l, hint);
    return l;
}

// Puts a top-level window, at its current size, in the middle of the primary screen's free area;
// one larger than the area keeps its top-left corner, where the title bar is, inside it.
inline void centreOnPrimaryScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QPoint centred = area.center() - QPoint(window->width() / 2, window->height() / 2);
    window->move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
}

// Gives a top-level window its designed size, or less where the primary screen's free area is
// smaller (at 200 % on a small screen), never less than its layout needs, and centres it there.
// Room is left for the frame and title bar the desktop adds, which the window's own size does
// not include (the style's as an estimate: the real ones are known only once it is shown).
inline void fitOnPrimaryScreen(QWidget* window, QSize designed) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QStyle* style = window->style();
        const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
        const QSize room = screen->availableGeometry().size() - QSize(2 * border, titleBar + border);
        designed = designed.boundedTo(room);
    }
    if (QLayout* layout = window->layout()) layout->activate();
    window->resize(designed.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize()));
    centreOnPrimaryScreen(window);
}

}  // namespace corvada
