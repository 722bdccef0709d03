// "Export…" on the posts list: the open forum's downloaded posts written to a chosen folder.
#include "app/posts/exportaction.h"

#include <QAction>
#include <QFileDialog>

#include <variant>

#include "posts/counttext.h"
#include "posts/export/exportforum.h"
#include "app/userdialogs.h"
#include "app/waitcursor.h"

namespace corvada {

void exportOpenForum(const std::string& programFolder, const std::string& forumId,
                     const FolderChooser& chooseFolder) {
    if (forumId.empty() || forumId == "defaults") {
        dialogs().message("Open a forum first: the export writes the downloaded posts of the open forum");
        return;
    }
    if (!dialogs().askYesNo("Export forum", exportDisclosureText(true) + "\n\nChoose the folder next. Go on?"))
        return;
    const std::string folder = chooseFolder();
    if (folder.empty()) return;
    const std::string pdf = folder + "/" + forumId + ".pdf";
    const bool withPdf = dialogs().askYesNo("Export forum", "Also write one PDF of the whole forum?\n\n" + pdf);
    ExportOutcome outcome;
    {
        BusyCursor busy;
        outcome = exportForum({programFolder, forumId, folder, withPdf ? pdf : ""});
    }
    if (const auto* failed = std::get_if<ExportFailed>(&outcome)) {
        dialogs().message("The export did not complete: " + failed->reason);
        return;
    }
    const auto& done = std::get<ExportDone>(outcome);
    std::string text = "Exported " + postCountText(done.posts) + " to " + folder + "\nOpen index.html there.";
    if (done.notDownloaded > 0)
        text += "\n\n" + postCountText(done.notDownloaded) + " of the forum " +
                (done.notDownloaded == 1 ? "is" : "are") +
                " not downloaded on this computer and " + (done.notDownloaded == 1 ? "was" : "were") +
                " left out.";
    dialogs().message(text);
}

void addExportAction(const Session& session, const ForumViewState& view, QWidget* target) {
    auto* action = new QAction(QStringLiteral("Export…"), target);
    action->setObjectName(QStringLiteral("exportForumAction"));
    target->setContextMenuPolicy(Qt::ActionsContextMenu);
    target->addAction(action);
    QObject::connect(action, &QAction::triggered, target, [&session, &view, target] {
        exportOpenForum(session.programFolder, view.currentForumId, [target] {
            return QFileDialog::getExistingDirectory(target->window(),
                                                     QStringLiteral("Export the forum to"))
                .toStdString();
        });
    });
}

}  // namespace corvada
