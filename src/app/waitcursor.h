#pragma once
#include <functional>

namespace corvada {

// Nestable busy cursor. Storage and network code call BeginWait/EndWait without knowing about
// Qt; the app installs hooks that read and set the application-wide cursor override.
class TWaitCursor {
public:
    static constexpr int crDefault = 0;
    static constexpr int crHourGlass = -11;

    struct Hooks {
        std::function<int()> current;      // the application-wide cursor now
        std::function<void(int)> set;      // sets the application-wide cursor
    };

    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

    void BeginWait();
    void EndWait();
    int count() const { return count_; }
    int savedCursor() const { return saved_; }

    // Installs the hooks and takes the saved cursor from them (the app does this once at start).
    // The instance lives until the program's static objects are destroyed, after the window
    // toolkit has shut down: install empty hooks before that happens.
    void installHooks(Hooks hooks);

private:
    void apply(int cursor);
    Hooks hooks_;
    int saved_ = crDefault;
    int count_ = 0;
};

// The program's one instance.
TWaitCursor& waitCursor();

// Shows the busy cursor for its lifetime, so it ends on every way out of an operation,
// errors included.
class BusyCursor {
public:
    BusyCursor() { waitCursor().BeginWait(); }
    ~BusyCursor() { waitCursor().EndWait(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace corvada
