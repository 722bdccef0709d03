/*
 * Counts nested busy periods, shows the hourglass through the hooks and, when the count returns to
 * zero, restores the cursor saved at hook installation.
 */
#include "app/waitcursor.h"

#include <utility>

namespace corvada {

TWaitCursor::TWaitCursor() = default;

TWaitCursor::~TWaitCursor() { apply(saved_); }

void TWaitCursor::installHooks(Hooks hooks) {
    hooks_ = std::move(hooks);
    saved_ = hooks_.current ? hooks_.current() : crDefault;
}

void TWaitCursor::apply(int cursor) {
    if (hooks_.set) hooks_.set(cursor);
}

void TWaitCursor::BeginWait() {
    ++count_;
    apply(crHourGlass);  // set on every call, nested or not
}

void TWaitCursor::EndWait() {
    // Extra EndWait calls leave the count at zero instead of making it negative.
    if (count_ > 0) --count_;
    if (count_ == 0) apply(saved_);
}

TWaitCursor& waitCursor() {
    static TWaitCursor instance;
    return instance;
}

}  // namespace corvada
