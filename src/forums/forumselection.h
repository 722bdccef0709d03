#pragma once
// Shared by the forum handlers of the main window.
#include <QListWidget>

#include <optional>
#include <string>

namespace corvada {

// The text of the selected entry of a single-selection list, if any entry is selected.
inline std::optional<std::string> selectedText(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return selected.first()->text().toStdString();
}

}  // namespace corvada
