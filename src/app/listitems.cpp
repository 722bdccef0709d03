/*
 * Searches a QListWidget's entries linearly for exact text, reporting the first match's row.
 */
#include "app/listitems.h"

bool corvada::findListItem(const QListWidget* list, const QString& text, int& index) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}
