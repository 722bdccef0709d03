// Creating a forum from the left half of the "Create/Join" tab, and the minimum joining fee.
#include <QCoreApplication>
#include <QPointer>

#include "app/forums/forumscontroller.h"
#include "app/failuremessage.h"
#include "app/backgroundwork.h"
#include "app/creationDesc.h"
#include "forums/credentials.h"
#include "forums/forumfolder.h"
#include "forums/forumid.h"
#include "forums/forumrequests.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"
#include "app/waitcursor.h"
#include "platform/translation.h"

namespace {

const char* const kBadNewForumInput = QT_TRANSLATE_NOOP(
    "ForumsController",
    "Forum ID has to be alphanumeric; between 12 to 25 chars. Spaces and special characters are "
    "not allowed. Camelcase is fine. Please also note: a valid Quib Code is needed");

// Writes the trimmed text back into the field, so the user sees exactly what is sent, and returns
// it: "  abc12 " becomes "abc12" both in the field and in the returned value.
std::string trimField(QLineEdit* edit) {
    const std::string text = corvada::trim(edit->text().toStdString());
    edit->setText(QString::fromStdString(text));
    return text;
}

}  // namespace

// The steps run in order: read the fields, wait for the minimum fee, ask the service whether the
// forum may be created, then ask for a description. If any of these steps ends false or empty, the
// method returns before anything is created. The fee and the hide count are read only after the
// description dialog closes.
void ForumsController::createForumBtnClick() {
    corvada::NewForum forum;
    forum.programFolder = session().programFolder;
    forum.uhash = session().uhash;
    forum.quibCode = trimField(creationQuibCode);
    forum.forumId = trimField(newForumID);
    // awaitMinimumFee raises minFees' minimum to the fetched fee, and a spin box moves its value
    // into its range, so the fee read below is at least that minimum.
    if (!awaitMinimumFee()) return;
    if (!availableForCreation(forum)) return;

    // An empty result means the user dismissed the description dialog, so nothing is sent.
    const auto description = Form3->askDescription();
    if (!description) return;
    forum.minimumFee = minFees->value();
    forum.hideMembersBelow = minHideMemberCount->value();
    const corvada::CreationOutcome outcome = corvada::createForum(forum, *description);
    namespace create = corvada::create;
    if (std::holds_alternative<create::UpiMismatch>(outcome)) {
        corvada::dialogs().message(corvada::translated("ForumsController", "Both UPI fields should be have same "
                                                                           "value. Even if empty"));
    } else if (const auto* refused = std::get_if<create::Refused>(&outcome)) {
        corvada::dialogs().message(refused->answer);
    } else if (const auto* failed = std::get_if<create::TransportFailed>(&outcome)) {
        corvada::dialogs().error(corvada::unreachableText(corvada::translated("ForumsController", "the forum service"), failed->error));
    } else if (const auto* created = std::get_if<create::Created>(&outcome)) {
        corvada::dialogs().message(corvada::translated("ForumsController", "Success. The forum is now created!"));
        // The busy cursor lives only inside this lambda, so it is gone before any error dialog
        // below appears.
        const corvada::Status kept = [&] {
            corvada::BusyCursor busy;
            return corvada::keepForumSecrets(forum, *created);
        }();
        // The forum exists on the service either way; the fields keep what was typed when its
        // secrets could not be written here.
        if (!kept.ok()) {
            corvada::dialogs().error(kept.error());
            return;
        }
        newForumID->clear();
        creationQuibCode->clear();
    }
}

// Returns true only for Available. BadInput, Unreachable and Refused each show their own message,
// and any other outcome returns false without a message.
bool ForumsController::availableForCreation(const corvada::NewForum& forum) {
    const corvada::AvailabilityOutcome outcome = corvada::checkNewForum(forum);
    namespace create = corvada::create;
    if (std::holds_alternative<create::BadInput>(outcome))
        corvada::dialogs().message(corvada::translated("ForumsController", kBadNewForumInput));
    else if (std::holds_alternative<create::Unreachable>(outcome))
        corvada::dialogs().message(corvada::translated("ForumsController", "Please try again\nInternet timed out"));
    else if (const auto* refused = std::get_if<create::Refused>(&outcome))
        corvada::dialogs().message(refused->answer);
    return std::holds_alternative<create::Available>(outcome);
}

void ForumsController::fetchMinimumFee() {
    // A fetch that is still running, or that finished with a fee, is kept. A fetch that finished
    // without a fee is replaced, so repeated calls retry after a failure but never run two fetches
    // at once.
    if (feeFetch_ && (!feeFetch_->finished() || feeFetch_->fee())) return;
    // The answer comes on the fetching thread; the form is changed on the window's.
    QPointer<QSpinBox> form = minFees;
    feeFetch_ = std::make_unique<corvada::MinimumFeeFetch>(
        corvada::config().webSite + corvada::protocol::endpoint::kMinimumFee, [form](int fee) {
            QMetaObject::invokeMethod(form, [form, fee] {
                // A lower bound above the maximum raises the maximum; the value moves into
                // the new range.
                if (form) form->setMinimum(fee);
            }, Qt::QueuedConnection);
        });
}

// fetchMinimumFee runs first, so feeFetch_ is never null below. A fetch that already finished
// gives its fee directly; otherwise the wait runs under the progress display, and the result of
// fetch.wait() becomes the fee. An empty fee returns false.
bool ForumsController::awaitMinimumFee() {
    fetchMinimumFee();
    std::optional<int> fee = feeFetch_->fee();
    if (!feeFetch_->finished()) {
        corvada::MinimumFeeFetch& fetch = *feeFetch_;
        fee = corvada::runWithProgress(createForumBtn->window(),
                                       QCoreApplication::translate("ForumsController", "Fetching the minimum joining fee"),
                                       fetch.control(),
                                       [&fetch](corvada::TransferControl&) { return fetch.wait(); });
    }
    if (!fee) return false;
    // This sets the minimum here as well, because the queued callback from the fetch may not have
    // run on the window's thread yet.
    minFees->setMinimum(*fee);
    return true;
}
