#pragma once
#include <functional>

class QAbstractItemView;

namespace corvada {

// The keys that move a list's focused entry: arrows, page, Home and End.
bool movesListFocus(int key);

// Drives a list from the keyboard as the mouse drives it: once the arrow, page, Home or End keys
// have moved the focused entry, onMove runs as a click on it would; Enter or Return selects the
// focused entry and runs onEnter as a double click would. Either may be empty. Both run through
// the error report.
void driveListByKeys(QAbstractItemView* list, std::function<void()> onMove,
                     std::function<void()> onEnter);

// The Menu key and Shift+F10 on a list run onMenu, which does what a right click on its focused
// entry does. The desktop's own menu event for the Menu key is then not acted on twice.
void openMenuByKeys(QAbstractItemView* list, std::function<void()> onMenu);

}  // namespace corvada
