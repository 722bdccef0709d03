// The external editor: a draft or note is an RTF document named after its title, written in
// the configured editor while the program waits, then shown and listed. While the folder's key
// is in memory the editor gets a plaintext copy of the sealed draft in the scratch folder, sealed
// back and removed when it ends.
#include <QCoreApplication>

#include <optional>

#include "app/drafts/draftscontroller.h"
#include "app/failuremessage.h"
#include "app/userinputhold.h"
#include "drafts/draftdocument.h"
#include "drafts/draftnames.h"
#include "drafts/draftinfo.h"
#include "drafts/draftslist.h"
#include "drafts/editorcopy.h"
#include "platform/processlauncher.h"
#include "search/searchservice.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "app/waitcursor.h"
#include "platform/translation.h"

namespace {

// The editor could not be started: undo what the run had prepared and tell the user where the
// editor is configured.
void reportEditorNotStarted(corvada::RichMemo* currentPost, const std::string& editorPath,
                            const std::string& path, bool createdHere) {
    corvada::waitCursor().EndWait();
    currentPost->clear();
    if (createdHere && corvada::isEmptyDraft(corvada::readPrivateFile(path))) corvada::deleteFile(path);
    corvada::dialogs().message(corvada::withValues(
        corvada::translated("DraftsController",
                            "The external editor could not be started:\n%1\nSet the editor program in corvada.ini, "
                            "section [EXTERNALAPPS], key WordPad."),
        {editorPath}));
}

}  // namespace

std::string DraftsController::draftPath(const std::string& title) const {
    return corvada::draftPath(session().programFolder, view.currentForumId(), title);
}

namespace {

// The drafts list file as it was before an editor run listed a new title, so that a run that
// ends with nothing saved can put it back exactly (also when there was no file).
struct ListFileBefore {
    bool existed = false;
    std::string bytes;
};

ListFileBefore remember(const std::string& path) {
    ListFileBefore before;
    before.bytes = corvada::readFileBytes(path, &before.existed);
    return before;
}

void restore(const std::string& path, const ListFileBefore& before) {
    if (!before.existed) corvada::deleteFile(path);
    // A list that cannot be put back is reported; the editor has ended either way.
    else corvada::succeededOrShown(corvada::writeTextFile(path, before.bytes));
}

}  // namespace

void DraftsController::Button1Click() {
    const std::string title = corvada::cleanDraftTitle(postTitle->text().toStdString());
    postTitle->setText(QString::fromStdString(title));
    if (title.empty()) {
        corvada::dialogs().message(corvada::translated("DraftsController", "Post title cannot be blank"));
        return;
    }
    const std::string path = draftPath(title);
    const bool createdHere = !corvada::fileExists(path);
    // A new document starts as empty RTF, so the editor keeps its formatting. Without it there
    // is nothing to edit.
    if (createdHere &&
        !corvada::succeededOrShown(corvada::writePrivateFile(path, corvada::newDraftDocument())))
        return;

    // A new title is listed before the editor starts: a program ended while the editor is open
    // keeps the draft in its list.
    std::vector<std::string> entries;
    for (int i = 0; i < draftsList->count(); ++i)
        entries.push_back(draftsList->item(i)->text().toStdString());
    const bool listedUnmarked = corvada::indexOfIgnoringCase(entries, title) >= 0;
    const bool listedMarked = corvada::indexOfIgnoringCase(entries, "*" + title) >= 0;
    const std::string listFile = corvada::draftsListPath(session().programFolder, view.currentForumId());
    const ListFileBefore listBefore = remember(listFile);
    QListWidgetItem* listedHere = nullptr;
    if (!listedUnmarked && !listedMarked) {
        listedHere = new QListWidgetItem(QString::fromStdString(title), draftsList);
        saveDraftsList();
    }
    auto unlist = [&] {
        if (!listedHere) return;
        delete draftsList->takeItem(draftsList->row(listedHere));
        restore(listFile, listBefore);
    };

    std::optional<corvada::EditorCopy> copy;
    if (corvada::editsThroughCopy()) {
        auto made = corvada::makeEditorCopy(path);
        if (!corvada::succeededOrShown(made)) {
            if (createdHere) corvada::deleteFile(path);
            unlist();
            return;
        }
        copy = made.value();
    }

    currentPost->setPlainText(
        QCoreApplication::translate("DraftsController", "Waiting for data from external application!"));
    corvada::waitCursor().BeginWait();
    bool started = false;
    {
        // The window keeps painting while the editor is open; the user's clicks and keys are
        // dropped, so no second action starts meanwhile. The document path is the editor's one
        // argument; no shell sees it.
        const corvada::UserInputHold hold;
        started = corvada::runAndWaitWithEvents(session().editorPath, {copy ? copy->copy : path});
    }
    if (copy && started) {
        // What the editor saved becomes the draft; a copy that cannot be sealed back stays for
        // the next start to try again.
        corvada::succeededOrShown(corvada::sealBackEditorCopy(*copy));
    } else if (copy) {  // nothing was edited
        corvada::deleteFile(copy->copy);
        corvada::deleteFile(copy->record);
    }
    if (!started) {
        reportEditorNotStarted(currentPost, session().editorPath, path, createdHere);
        unlist();
        return;
    }
    bool read = false;
    const std::string bytes = corvada::readPrivateFile(path, &read);
    if (read && corvada::isEmptyDraft(bytes)) corvada::deleteFile(path);
    // Whatever the editor did (saved, left alone or emptied), the index reads the draft as it is.
    indexDocument(path);
    corvada::waitCursor().EndWait();

    currentPost->clear();
    showDraft();
    if (!corvada::fileExists(path)) {
        corvada::forgetDraftInfo(path);
        unlist();
        return;
    }
    if (listedMarked) saveDraftsList();
}

void DraftsController::indexDocument(const std::string& path) {
    if (corvada::SearchService* index = steps_.searchIndex ? steps_.searchIndex() : nullptr)
        index->documentChanged(path);
}

void DraftsController::showDraft() {
    const std::string path = draftPath(postTitle->text().toStdString());
    if (!corvada::fileExists(path)) return;
    corvada::BusyCursor busy;
    bool read = false;
    const std::string bytes = corvada::readPrivateFile(path, &read);
    if (!read) return;
    currentPost->loadRtf(QByteArray::fromStdString(bytes));
}
