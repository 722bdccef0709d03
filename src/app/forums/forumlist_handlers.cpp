// The "Forums" tab: showing a forum's description, opening a forum, and reading the
// description of a forum before joining it.
#include <QCoreApplication>
#include <QTabWidget>

#include "app/forums/forumscontroller.h"
#include "app/creationDesc.h"
#include "app/failuremessage.h"
#include "app/richviews.h"
#include "forums/descriptionflow.h"
#include "forums/draftstip.h"
#include "forums/forumfolder.h"
#include "forums/forumrequests.h"
#include "storage/programfolder.h"
#include "app/backgroundwork.h"
#include "net/transport.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "platform/translation.h"

namespace {

// Translated when shown, in the "ForumsController" context.
const char* const kNotAForumFolder = QT_TRANSLATE_NOOP(
    "ForumsController",
    "This does NOT look like a proper forum folder.\nPossibly a folder was wrongly created "
    "under\nthe 'forums ' sub-folder in the 'data' folder");

// Only a missing folder is created; an existing one is left as it is.
void createFolderWhenMissing(const std::string& path) {
    if (!corvada::folderExists(path)) corvada::createFolder(path);
}

}  // namespace

// The control buttons are updated on every path, before any dialog. A forum folder without a
// passphrase file is not treated as a forum: the description view is cleared and a warning shown.
// A missing description is fetched into the forum folder first.
void ForumsController::joinedForumListClick() {
    const auto id = joinedForumList->selectedForum();
    if (!id) {
        updateControlForumButton();
        return;
    }
    const corvada::ForumFolder folder = corvada::ProgramFolder(session().programFolder).forum(*id);
    std::string descriptionPath = folder.description();
    updateControlForumButton();
    if (!corvada::fileExists(folder.passphraseFile())) {
        forumDesc->clear();
        corvada::dialogs().message(corvada::translated("ForumsController", kNotAForumFolder));
        return;
    }
    if (!corvada::fileExists(descriptionPath)) {
        // No failure pointer is passed, so fetchForumDescription tells the user about failures
        // itself.
        const std::optional<std::string> fetched = fetchForumDescription(descriptionPath, *id);
        if (!fetched) return;  // cancelled: the description shown stays
        descriptionPath = *fetched;
    }
    // An empty path means the failure was already shown; the previous description stays in view.
    if (!descriptionPath.empty()) corvada::loadRtfFile(forumDesc, descriptionPath);
}

// Runs fetchDescription under a cancellable progress display. There are three results: the path
// when the description was stored, "" on failure, and nothing on cancel. When failure is given,
// the reason goes into *failure instead of a dialog: the transport error text, or a fixed line for
// a missing description.
std::optional<std::string> ForumsController::fetchForumDescription(const std::string& path,
                                                                   const std::string& forumId,
                                                                   std::string* failure) {
    const std::string uhash = session().uhash;
    corvada::TransferControl control;
    const corvada::DescriptionOutcome outcome = corvada::runWithProgress(
        joinedForumList->window(), QCoreApplication::translate("ForumsController", "Fetching the forum's description"), control,
        [&](corvada::TransferControl& c) { return corvada::fetchDescription(uhash, forumId, &c); });
    if (const auto* failed = std::get_if<corvada::describe::TransportFailed>(&outcome)) {
        if (failure) {
            *failure = failed->error;
            return "";
        }
        corvada::dialogs().message(corvada::withValues(
            corvada::translated("ForumsController", "Sorry, Internet error: %1 Hopefully, you can try again"),
            {failed->error}));
        return "";
    }
    if (std::holds_alternative<corvada::describe::Cancelled>(outcome)) return std::nullopt;
    if (std::holds_alternative<corvada::describe::NoDescription>(outcome)) {
        if (failure) {
            *failure = corvada::translated("ForumsController", "the service sent no description");
            return "";
        }
        corvada::dialogs().message(
            corvada::withValues(corvada::translated("ForumsController",
                                                    "Sorry, such a forum is not available\nOr currently Internet access to it is "
                                                    "flaky\nYou can try again. If error persists please\nemail us at %1"),
                                {corvada::config().supportEmail}));
        return "";
    }
    // The description is stored as received: neither trimmed nor decoded.
    const std::string& body = std::get<corvada::describe::Fetched>(outcome).rtf;
    // The path is returned only when the private file was written; otherwise "" is returned.
    return corvada::succeededOrShown(corvada::writePrivateFile(path, body)) ? path : "";
}

// Opening follows this order: scratch-pad mode, then the description, then the open forum id, then
// the sample forum's one-time message, the two subfolders, the Notes tab view, and the tab switch.
void ForumsController::joinedForumListDblClick() {
    const auto id = joinedForumList->selectedForum();
    if (!id) return;
    const corvada::ForumFolder folder = corvada::ProgramFolder(session().programFolder).forum(*id);
    if (!corvada::fileExists(folder.passphraseFile())) {
        corvada::dialogs().message(corvada::translated("ForumsController", kNotAForumFolder));
        return;
    }
    // A forum opens on what this computer keeps: the description is fetched only when none is
    // kept, and a forum whose description cannot be had opens all the same. The service's
    // current copy replaces the kept one behind the opened forum.
    std::string descriptionPath = folder.description();
    // Filled only when the fetch fails; it fills the %1 of the placeholder text shown instead of
    // the description.
    std::string failure;
    if (!corvada::fileExists(descriptionPath)) {
        const std::optional<std::string> fetched = fetchForumDescription(descriptionPath, *id, &failure);
        if (!fetched) return;  // cancelled: the window stays as it was
        descriptionPath = *fetched;
    }
    steps_.enterScratchPadMode();
    // When there is no description, the view shows a plain-text placeholder rather than the
    // previous forum's description.
    if (!descriptionPath.empty() && corvada::fileExists(descriptionPath))
        corvada::loadRtfFile(forumDesc, descriptionPath);
    else
        forumDesc->setPlainText(QCoreApplication::translate(
            "ForumsController", "The description of this forum is not on this computer yet, and it "
                                "could not be fetched now (%1). It is fetched again when the forum "
                                "is opened.").arg(QString::fromStdString(failure)));
    // This must come before showOpenedForum, which works on view.currentForumId().
    view.openForumId(*id);
    // The sample forum introduces itself once, not at every opening.
    if (*id == corvada::kSampleForumId && !corvada::fileExists(folder.introduced())) {
        corvada::dialogs().message(corvada::sampleForumMessage());
        (void)corvada::writeTextFile(folder.introduced(), "");  // without it, the box comes again
    }
    // The subfolder names are appended to folder.path() as they are, with no separator added here.
    createFolderWhenMissing(folder.path() + corvada::ForumFolder::kDownloadedName);
    createFolderWhenMissing(folder.path() + corvada::ForumFolder::kEditsName);
    steps_.showOpenedForum();
    PageControl1->setCurrentWidget(currWorkTab);
    // The current tab is now the Notes tab, so this hides the control buttons, which show only on
    // the Forums tab.
    updateControlForumButton();
}

// Ignores a forum that is no longer the open one, so a late description for another forum does not
// replace the view. Nothing changes when the file is absent.
void ForumsController::showOpenedDescription(const std::string& forumId) {
    if (forumId != view.currentForumId()) return;
    const std::string path = corvada::ProgramFolder(session().programFolder).forum(forumId).description();
    if (corvada::fileExists(path)) corvada::loadRtfFile(forumDesc, path);
}

// Shows a forum's description before joining it, straight from the service host. Nothing is
// stored. The trimmed id is written back into the field, and the current Unix time as text goes
// into the address.
void ForumsController::Label16Click() {
    const std::string forumId = corvada::trim(joinForumId->text().toStdString());
    joinForumId->setText(QString::fromStdString(forumId));
    if (forumId.empty()) {
        corvada::dialogs().message(corvada::translated("ForumsController", "Forum ID has to be specified"));
        return;
    }
    const std::string n = corvada::unixTimeText();
    const std::string address =
        corvada::readDescriptionAddress(corvada::config().serviceHost, forumId, n);
    corvada::TransferControl control;
    std::string body;
    try {
        body = corvada::runWithProgress(
            joinForumId->window(), QCoreApplication::translate("ForumsController", "Fetching the forum's description"), control,
            [&](corvada::TransferControl& c) { return corvada::directGet(address, false, &c); });
    } catch (const corvada::TransferCancelled&) {
        // Cancelling is caught before the general corvada::Error handler, so a stop by the member
        // shows no error.
        return;  // the member stopped it: nothing to say
    } catch (const corvada::Error&) {
        corvada::dialogs().message(
            corvada::translated("ForumsController", "Sorry, description for this forum was not found\nor "
                                                    "there was a temporary Internet "
            "error. Please try again"));
        return;
    }
    // Unlike the stored description, this body is trimmed. A body made only of whitespace counts
    // as no description.
    body = corvada::trim(body);
    if (body.empty()) {
        corvada::dialogs().message(
            corvada::translated("ForumsController", "Sorry, possibly this forum ID is wrong\nCould not get "
                                                    "the description"));
        return;
    }
    Form3->showDescriptionViewOnly(forumId, QByteArray::fromStdString(body));
}
