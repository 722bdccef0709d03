#pragma once
#include <QListWidget>
#include <QString>

namespace corvada {

// First entry whose text equals text exactly (case-sensitive): true and its row in index;
// false and -1 when there is none.
bool findListItem(const QListWidget* list, const QString& text, int& index);

}  // namespace corvada
