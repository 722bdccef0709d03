#pragma once
// The window's one way of telling the user that a file step failed: the step's own text in a
// plain message box, as the program has always shown it.
#include <string>

#include "app/userdialogs.h"
#include "net/transport.h"
#include "platform/translation.h"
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

// A transport failure as the member reads it: when service (e.g. "the forum service") was not
// reached at all, a line in plain words and what to try stands above the transport's own text.
inline std::string unreachableText(const std::string& service, const std::string& transportText) {
    if (!meansUnreachable(transportText)) return transportText;
    return withValues(translated("FailureMessage",
                                 "Corvada could not reach %1. Check that this computer is online (and any "
                                 "proxy it needs), then try again in a while; if it keeps failing, the "
                                 "service may be down.\n\n%2"),
                      {service, transportText});
}

}  // namespace corvada
