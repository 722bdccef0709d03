/*
 * Blocks user input program-wide while any UserInputHold lives, by installing each hold as an
 * event filter on the application object. Each hold adds itself to a shared count that active()
 * reads, so nested holds keep active() true until the last one ends. Windows passed to allow()
 * bypass only that hold's filtering.
 */
#include "app/userinputhold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace corvada {

namespace {
int holdsInPlace = 0;  // window thread only
}  // namespace

UserInputHold::UserInputHold() {
    ++holdsInPlace;
    // Without an application object nothing is filtered, though the count still rises.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

UserInputHold::~UserInputHold() {
    --holdsInPlace;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool UserInputHold::active() { return holdsInPlace > 0; }

void UserInputHold::allow(QWidget* window) { allowed_.emplace_back(window); }

// Input reaches a widget through its native window first, so both must be let through.
bool UserInputHold::allowed(QObject* watched) const {
    for (const QPointer<QWidget>& window : allowed_) {
        if (!window) continue;
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == window || window->isAncestorOf(widget)) return true;
        } else if (watched->isWindowType() && watched == window->windowHandle()) {
            return true;
        }
    }
    return false;
}

bool UserInputHold::eventFilter(QObject* watched, QEvent* event) {
    // Allowed objects get default handling, so their input and close requests pass.
    if (!allowed_.empty() && allowed(watched)) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // Ignoring the close event and then consuming it keeps the window open.
        event->ignore();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace corvada
