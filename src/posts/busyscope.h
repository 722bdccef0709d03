#pragma once
#include "storage/waitcursor.h"

namespace corvada {

// Shows the busy cursor for a scope; it ends on every way out, errors included.
class BusyScope {
public:
    BusyScope() { waitCursor().BeginWait(); }
    ~BusyScope() { waitCursor().EndWait(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace corvada
