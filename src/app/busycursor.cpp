#include "app/busycursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "storage/waitcursor.h"

namespace corvada {

namespace {

int currentCursor() {
    if (!QCoreApplication::instance()) return TWaitCursor::crDefault;
    const QCursor* c = QGuiApplication::overrideCursor();
    return (c && c->shape() == Qt::WaitCursor) ? TWaitCursor::crHourGlass : TWaitCursor::crDefault;
}

void setCursor(int cursor) {
    // The busy cursor object outlives the application object at exit; there is nothing to set then.
    if (!QCoreApplication::instance()) return;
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
