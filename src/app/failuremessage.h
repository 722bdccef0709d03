#pragma once
// The window's one way of telling the user that a file step failed: the step's own text in a
// plain message box, as the program has always shown it.
#include "app/userdialogs.h"
#include "storage/status.h"

namespace corvada {

// True when the step succeeded; otherwise shows its text and returns false.
inline bool succeededOrShown(const Status& status) {
    if (!status.ok()) dialogs().message(status.error());
    return status.ok();
}

template <class T>
bool succeededOrShown(const Result<T>& result) {
    if (!result.ok()) dialogs().message(result.error());
    return result.ok();
}

}  // namespace corvada
