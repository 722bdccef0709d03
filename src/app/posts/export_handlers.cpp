// "Export…" on the posts list: the open forum's downloaded posts written to a chosen folder.
#include "app/posts/exportaction.h"

#include <QCoreApplication>
#include <QAction>

#include <variant>

#include "posts/export/exportforum.h"
#include "app/userdialogs.h"
#include "app/waitcursor.h"
#include "platform/translation.h"

namespace corvada {

// Refuses an empty forum id and the id "defaults" with a message. Otherwise it confirms the
// disclosure text, asks for the folder and then about the PDF, and runs the export. It reports
// failure, or the post count and any posts left out. A cancel at the first question or at the
// folder ends it silently.
void exportOpenForum(const std::string& programFolder, const std::string& forumId,
                     const FolderChooser& chooseFolder) {
    if (forumId.empty() || forumId == "defaults") {
        dialogs().message(
            translated("PostsController", "Open a forum first: the export writes the downloaded posts of the "
                                          "open forum"));
        return;
    }
    if (!dialogs().askYesNo(translated("PostsController", "Export forum"),
                            withValues(translated("PostsController", "%1\n\nChoose the folder next. Go on?"),
                                       {exportDisclosureText(true)})))
        return;
    const std::string folder = chooseFolder();
    if (folder.empty()) return;
    // The path is built before the question so the member sees it: a folder /x and forum id f give
    // /x/f.pdf.
    const std::string pdf = folder + "/" + forumId + ".pdf";
    const bool withPdf = dialogs().askYesNo(
        translated("PostsController", "Export forum"),
        withValues(translated("PostsController", "Also write one PDF of the whole forum?\n\n%1"), {pdf}));
    ExportOutcome outcome;
    {
        BusyCursor busy;
        // An empty PDF path tells the export not to write one.
        outcome = exportForum({programFolder, forumId, folder, withPdf ? pdf : ""});
    }
    if (const auto* failed = std::get_if<ExportFailed>(&outcome)) {
        dialogs().message(withValues(translated("PostsController", "The export did not complete: %1"), {failed->reason}));
        return;
    }
    // Any outcome that is not ExportFailed is read here as ExportDone.
    const auto& done = std::get<ExportDone>(outcome);
    std::string text = withValues(
        translated("PostsController", "Exported %n post(s) to %1\nOpen index.html there.", nullptr, int(done.posts)),
        {folder});
    // The left-out note is added only when at least one post was not downloaded.
    if (done.notDownloaded > 0)
        text += "\n\n" + translated("PostsController",
                                     "%n post(s) of the forum are not downloaded on this computer and were left out.",
                                     nullptr, int(done.notDownloaded));
    dialogs().message(text);
}

// The action is parented to target and goes with it. The lambda holds session and view by
// reference, so both must outlive target. The forum id is read when the action fires, so the
// export follows whichever forum is open then.
void addExportAction(const Session& session, const ForumViewState& view, QWidget* target) {
    auto* action = new QAction(QCoreApplication::translate("PostsController", "Export…"), target);
    action->setObjectName(QStringLiteral("exportForumAction"));
    target->setContextMenuPolicy(Qt::ActionsContextMenu);
    target->addAction(action);
    QObject::connect(action, &QAction::triggered, target, [&session, &view, target] {
        exportOpenForum(session.programFolder, view.currentForumId(), [] {
            return dialogs().chooseFolder(translated("PostsController", "Export the forum to"));
        });
    });
}

}  // namespace corvada
