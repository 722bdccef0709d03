#pragma once

namespace corvada {

// Connects the program's busy cursor (waitCursor()) to Qt's application-wide override cursor:
// the hourglass becomes Qt::WaitCursor, and going back to the normal cursor removes every
// override. Safe to call more than once.
void installBusyCursorHooks();

}  // namespace corvada
