#pragma once
// Small builders shared by the files that lay out windows, so every widget gets its object name
// (tests and the style sheet find widgets by it) and every window its place the same way.
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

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

// Puts a top-level window, at its current size, in the middle of the primary screen's free area.
inline void centreOnPrimaryScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() -
                     QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace corvada
