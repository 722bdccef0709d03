#pragma once
#include <QEvent>

namespace corvada {

// The message the main window posts to itself at the end of FormCreate; the handler looks at
// the event type alone.
inline constexpr QEvent::Type kDeferredStartupEvent = static_cast<QEvent::Type>(QEvent::User + 1);

}  // namespace corvada
