#pragma once
// The window's "Export…" action for the open forum, over the export module.
#include <functional>
#include <string>

#include "app/forumviewstate.h"
#include "app/session.h"

class QWidget;

namespace corvada {

// Returns the folder the member chose, or "" when the choice was cancelled.
using FolderChooser = std::function<std::string()>;

// Says what leaves the sealed store and asks to go on, asks for the folder and whether to add a
// PDF of the whole forum (<folder>/<forum id>.pdf), exports, and tells the outcome.
void exportOpenForum(const std::string& programFolder, const std::string& forumId,
                     const FolderChooser& chooseFolder);

// Adds "Export…" (object name exportForumAction) to the right-click menu of target; it exports
// the forum open in view, asking for the folder with the standard folder dialog.
void addExportAction(const Session& session, const ForumViewState& view, QWidget* target);

}  // namespace corvada
