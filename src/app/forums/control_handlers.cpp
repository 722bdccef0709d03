// The creator's forum control page and adding Quibs to the open forum.
#include "app/forums/forumscontroller.h"
#include "app/failuremessage.h"
#include "app/waitcursor.h"
#include "forums/credentials.h"
#include "forums/forumfolder.h"
#include "forums/forumrequests.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "app/userdialogs.h"
#include "platform/translation.h"

void ForumsController::controlForumbtnClick() {
    const auto id = joinedForumList->selectedForum();
    // With no forum selected the button's state is brought up to date instead.
    if (!id) {
        updateControlForumButton();
        return;
    }
    // A control link with a made-up password hash would only be refused by the service.
    const auto ph = corvada::forumPasswordHash(session().programFolder, *id);
    // When the stored hash cannot be read, its error is shown and no page opens.
    if (!corvada::succeededOrShown(ph)) return;
    // The address carries the service host, the forum id, the password hash and the session's
    // uhash.
    corvada::dialogs().openUrl(
        corvada::forumControlAddress(corvada::config().serviceHost, *id, ph.value(), session().uhash));
}

void ForumsController::saveCredentialsBtnClick() {
    const auto id = joinedForumList->selectedForum();
    if (!id) {
        updateControlForumButton();
        return;
    }
    const std::string folder =
        corvada::dialogs().chooseFolder(corvada::translated("ForumsController", "Save the credential texts to"));
    // An empty folder means the choice was cancelled.
    if (folder.empty()) return;
    // The texts are made from the forum's own folder and written into the chosen folder.
    const auto saved = corvada::saveCredentialTexts(corvada::forumFolder(session().programFolder, *id), *id, folder);
    if (!saved.ok()) {
        corvada::dialogs().message(corvada::withValues(
            corvada::translated("ForumsController", "The credential texts were not saved: %1"), {saved.error()}));
        return;
    }
    // The message names both files written: the editor file for members who may post and the
    // viewer file for readers.
    corvada::dialogs().message(corvada::withValues(
        corvada::translated("ForumsController",
                            "The credential texts of %1 are saved:\n%2 for members who may post,\n%3 for "
                            "readers.\n\nThey are not protected by the local key: give each only to its "
                            "member."),
        {*id, saved.value().editorFile, saved.value().viewerFile}));
}

void ForumsController::extraQuibsDblClick() {
    // An empty box (as a successful top-up leaves it) has no code to send.
    if (extraQuibs->text().trimmed().isEmpty()) return;
    const corvada::FieldList fields =
        corvada::topUpFields(view.currentForumId(), extraQuibs->text().toStdString());
    // The box is cleared before the request, so a rejected code must be typed again.
    extraQuibs->clear();
    // The busy cursor lasts only as long as the request.
    const std::string response = [&] {
        corvada::BusyCursor busy;
        return corvada::postForm(
            corvada::config().serviceHost + corvada::protocol::endpoint::kAddQuibs, fields);
    }();
    // Any non-empty response is shown as the service's report; an empty one is taken as a wrong
    // code.
    if (!response.empty()) {
        // The report names the new balance: the label shows it without waiting for a refresh.
        if (const auto balance = corvada::balanceInTopUpReport(response)) {
            balanceQuibsLabel->setText(QString::fromStdString(
                corvada::withValues(corvada::translated("ForumsController", "Current balance: %1 Quibs"), {*balance})));
            balanceQuibsLabel->show();
        }
        corvada::dialogs().message(response);
        return;
    }
    corvada::dialogs().message(
        corvada::translated("ForumsController", "Sorry, Quib Code was wrong! \nNow the browser will open our "
                                                "Payment gateway. \nYou can "
        "purchase Quibs the there and \nthen enter the Quib Code here. Thank you"));
    // After the notice the payment page opens in the browser.
    corvada::dialogs().openUrl(corvada::config().paymentPage);
}
