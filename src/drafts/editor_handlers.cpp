// The external editor: a draft or note is an RTF document named after its title, written in
// the configured editor while the program waits, then shown and listed.
#include <QFile>

#include "app/corvadaMain.h"
#include "drafts/draftnames.h"
#include "drafts/draftslist.h"
#include "platform/processlauncher.h"
#include "storage/waitcursor.h"
#include "storage/textfile.h"
#include "storage/userdialogs.h"
#include "storage/waitcursor.h"

namespace {

// The editor could not be started: undo what the run had prepared and tell the user where the
// editor is configured.
void reportEditorNotStarted(TForm1& f, const std::string& path, bool createdHere) {
    corvada::waitCursor().EndWait();
    f.currentPost->clear();
    if (createdHere && corvada::fileSize(path) == 0) corvada::deleteFile(path);
    corvada::dialogs().message("The external editor could not be started:\n" + f.editorPath +
                               "\nSet the editor program in corvada.ini, section [EXTERNALAPPS], "
                               "key WordPad.");
}

}  // namespace

std::string TForm1::draftFileName(const std::string& title, const std::string& forumId) const {
    return corvada::draftFileName(title, forumId);
}

std::string TForm1::draftPath(const std::string& title) const {
    return corvada::draftPath(programFolder, currentForumId, title);
}

void TForm1::Button1Click() {
    const std::string title = corvada::cleanDraftTitle(postTitle->text().toStdString());
    postTitle->setText(QString::fromStdString(title));
    if (title.empty()) {
        corvada::dialogs().message("Post title cannot be blank");
        return;
    }
    const std::string path = draftPath(title);
    const bool createdHere = !corvada::fileExists(path);
    // The storage layer tells the user why the document could not be created.
    if (createdHere && !corvada::writeTextFile(path, "")) return;

    currentPost->setPlainText(QStringLiteral("Waiting for data from external application!"));
    currentPost->viewport()->repaint();
    corvada::waitCursor().BeginWait();
    // The document path is the editor's one argument; no shell sees it.
    if (!corvada::runAndWait(editorPath, {path})) {
        reportEditorNotStarted(*this, path, createdHere);
        return;
    }
    if (corvada::readTextFile(path).empty()) corvada::deleteFile(path);
    corvada::waitCursor().EndWait();

    currentPost->clear();
    showDraft();
    if (!corvada::fileExists(path)) return;
    std::vector<std::string> entries;
    for (int i = 0; i < draftsList->count(); ++i)
        entries.push_back(draftsList->item(i)->text().toStdString());
    if (corvada::indexOfIgnoringCase(entries, title) >= 0) return;  // listed unmarked: unchanged
    if (corvada::indexOfIgnoringCase(entries, "*" + title) < 0)
        draftsList->addItem(QString::fromStdString(title));
    saveDraftsList();
}

void TForm1::showDraft() {
    const std::string path = draftPath(postTitle->text().toStdString());
    if (!corvada::fileExists(path)) return;
    corvada::BusyCursor busy;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return;
    currentPost->loadRtf(file.readAll());
}
