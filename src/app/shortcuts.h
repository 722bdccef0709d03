#pragma once
// The program's keyboard shortcuts in one table: the windows take their keys from it and the
// README's "Keyboard shortcuts" table is written from it (shortcutsMarkdown).
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QShortcut;
class QWidget;

namespace corvada {

enum class ShortcutWindow { Main, Search, Composer };

struct Shortcut {
    const char* name;                    // object name of the action or shortcut that carries it
    ShortcutWindow window;
    QKeySequence::StandardKey standard;  // the desktop's key where it defines one, else UnknownKey
    const char* keys;                    // ours, or the fallback where the desktop has none
    const char* description;             // English source text, translated where shown
    // Read by the list or view with the focus (a plain Space must still type and press
    // buttons elsewhere), not carried by a window-wide shortcut.
    bool readInFocus = false;
};

const std::vector<Shortcut>& shortcuts();
// The entry named name; throws std::logic_error for a name that is not in the table.
const Shortcut& shortcutNamed(const char* name);
// The keys of an entry: the desktop's standard keys, or ours when it has none for it.
QList<QKeySequence> shortcutKeys(const Shortcut& shortcut);
// The translated description.
QString shortcutDescription(const Shortcut& shortcut);

// A shortcut named name (an entry of the table) that runs handler through the error report. It
// is active while owner shows: the keys of a list or button do nothing while it is hidden.
QShortcut* addShortcut(QWidget* owner, const char* name, std::function<void()> handler);
// Gives an existing action the keys of the table's entry of its object name.
void applyShortcut(QAction* action);
// Whether a key press is one of the keys of the entry named name.
bool isShortcutKey(const char* name, const QKeyEvent& key);

// The README table (Markdown) of every shortcut, per window.
QString shortcutsMarkdown();

}  // namespace corvada
