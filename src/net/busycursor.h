#pragma once
#include "storage/waitcursor.h"

namespace corvada {

// Shows the busy cursor for its lifetime, so it ends on every way out of an operation.
class BusyCursor {
public:
    BusyCursor() { waitCursor().BeginWait(); }
    ~BusyCursor() { waitCursor().EndWait(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace corvada
