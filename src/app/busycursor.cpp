#include "app/busycursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "app/waitcursor.h"

namespace corvada {

namespace {

// The busy cursor object outlives the application object at exit, and tools may run with only a
// core application: without a GUI application there is no cursor to read or set.
bool haveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

int currentCursor() {
    if (!haveGuiApplication()) return TWaitCursor::crDefault;
    const QCursor* c = QGuiApplication::overrideCursor();
    return (c && c->shape() == Qt::WaitCursor) ? TWaitCursor::crHourGlass : TWaitCursor::crDefault;
}

void setCursor(int cursor) {
    if (!haveGuiApplication()) return;
    if (cursor == TWaitCursor::crHourGlass) {
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // Every other value is the normal cursor: no override at all.
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace

void installBusyCursorHooks() { waitCursor().installHooks({currentCursor, setCursor}); }

}  // namespace corvada
