// Creating a forum from the left half of the "Create/Join" tab, and the minimum joining fee.
#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "forums/credentials.h"
#include "forums/forumfolder.h"
#include "forums/forumid.h"
#include "forums/forumrequests.h"
#include "app/waitcursor.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"

namespace {

const char* const kBadNewForumInput =
    "Forum ID has to be alphanumeric; between 12 to 25 chars. Spaces and special characters are "
    "not allowed. Camelcase is fine. Please also note: a valid Quib Code is needed";

std::string trimField(QLineEdit* edit) {
    const std::string text = corvada::trim(edit->text().toStdString());
    edit->setText(QString::fromStdString(text));
    return text;
}

// The service's answer to the availability check, trimmed; "" after telling the user that the
// request failed.
std::string askAvailability(const std::string& quibCode, const std::string& forumId,
                            const std::string& nonce) {
    try {
        return corvada::trim(corvada::directGet(
            corvada::availabilityAddress(corvada::config().serviceHost, quibCode, forumId, nonce),
            false));
    } catch (const corvada::Error&) {
        corvada::dialogs().message("Please try again\nInternet timed out");
        return "";
    }
}

}  // namespace

void TForm1::createForumBtnClick() {
    const std::string quibCode = trimField(creationQuibCode);
    const std::string forumId = trimField(newForumID);
    if (!corvada::isAcceptableNewForumId(forumId) || quibCode.empty()) {
        corvada::dialogs().message(kBadNewForumInput);
        return;
    }

    const std::string nonce = corvada::randomText(12);
    const std::string answer = askAvailability(quibCode, forumId, nonce);
    if (answer.empty()) return;
    if (answer != corvada::availabilityConfirmation(nonce)) {
        corvada::dialogs().message(answer);
        return;
    }

    if (Form3->exec() != QDialog::Accepted || !Form3->descriptionAccepted) return;

    const std::string n = corvada::unixTimeText();
    const std::string passphrase = corvada::randomText(16);
    const std::string passwordHash = corvada::passwordHashOf(passphrase);
    const std::string response = sendCreateRequest(passwordHash, n);
    if (response.empty()) return;
    if (response != corvada::creationConfirmation(n)) {
        corvada::dialogs().message(response);
        return;
    }

    corvada::dialogs().message("Success. The forum is now created!");
    const corvada::ForumFolder folder = corvada::ProgramFolder(programFolder).forum(forumId);
    corvada::createForumFolder(folder.path(), corvada::ForumFolder::kEditsName,
                               corvada::ForumFolder::kDownloadedName);
    {
        corvada::BusyCursor busy;
        corvada::writeSealedText(passphrase, folder.passphraseFile());
        corvada::writeCredentialFiles(folder.path(), passwordHash);
    }
    newForumID->clear();
    creationQuibCode->clear();
}

std::string TForm1::sendCreateRequest(const std::string& forumPasswordHash, const std::string& n) {
    const std::string upi = corvada::trim(Form3->upi1->text().toStdString());
    if (upi != corvada::trim(Form3->upi2->text().toStdString())) {
        corvada::dialogs().message("Both UPI fields should be have same value. Even if empty");
        return "";
    }
    corvada::CreationRequest request;
    request.email = Form3->emailaddrs->text().toStdString();
    request.upi = Form3->upi1->text().toStdString();
    request.descriptionRtf = Form3->DescriptionMemo->rtf().toStdString();
    request.forumId = newForumID->text().toStdString();
    request.quibCode = creationQuibCode->text().toStdString();
    request.minimumFee = minFees->value();
    request.hideMembersBelow = minHideMemberCount->value();
    request.passwordHash = forumPasswordHash;
    request.uhash = uhash;
    request.n = n;
    return corvada::directPost(
        corvada::config().serviceHost + corvada::protocol::endpoint::kCreateNewForum,
        corvada::creationFields(request), false);
}

void TForm1::fetchMinimumFee() {
    corvada::BusyCursor busy;
    std::string feeText = "100";
    try {
        feeText = corvada::trim(corvada::directGet(
            corvada::config().webSite + corvada::protocol::endpoint::kMinimumFee, true));
    } catch (const corvada::Error&) {
        // The form keeps the usual minimum.
    }
    // A lower bound above the maximum raises the maximum; the value moves into the new range.
    minFees->setMinimum(corvada::minimumFeeFromText(feeText));
}
