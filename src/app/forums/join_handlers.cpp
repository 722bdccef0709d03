// Joining a forum from the right half of the "Create/Join" tab.
#include "app/corvadaMain.h"
#include "app/failuremessage.h"
#include "forums/credentials.h"
#include "forums/forumfolder.h"
#include "forums/forumid.h"
#include "forums/forumrequests.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"

namespace {

std::string trimField(QLineEdit* edit) {
    const std::string text = corvada::trim(edit->text().toStdString());
    edit->setText(QString::fromStdString(text));
    return text;
}

std::string trimField(QPlainTextEdit* edit) {
    const std::string text = corvada::trim(edit->toPlainText().toStdString());
    edit->setPlainText(QString::fromStdString(text));
    return text;
}

QString joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return QString::fromStdString(text);
}

// Anything of that name (also a plain file) would keep the member's files from being written
// after the service has taken the joining fee.
bool nameTaken(const std::string& folder) {
    const std::string path = folder.substr(0, folder.size() - 1);
    return corvada::folderExists(path) || corvada::fileExists(path);
}

}  // namespace

void TForm1::joinForumBtnClick() {
    const std::string forumId = trimField(joinForumId);
    trimField(forumCredentials);
    if (forumId.empty()) {
        corvada::dialogs().message("Forum ID cannot be empty");
        return;
    }
    // Only an id of letters and digits is looked up on disk; any other is refused below.
    const bool wellFormed = corvada::isLettersAndDigits(forumId);
    const std::string folder = corvada::forumFolder(programFolder, forumId);
    if (wellFormed && nameTaken(folder)) {
        corvada::dialogs().message("A directory by this forum name already exists:\n\n" + forumId);
        return;
    }
    const std::string quibCode = trimField(joinQuibCode);
    if (!wellFormed || quibCode.empty()) {
        corvada::dialogs().message(
            "Forum ID is incorrectly formatted\nAlso please note: Quib Code cannot be empty");
        return;
    }

    const std::string n = corvada::unixTimeText();
    const std::string response = sendJoinRequest(n);
    if (response.empty()) return;
    if (response != corvada::joinConfirmation(n)) {
        corvada::dialogs().message(response);
        return;
    }

    corvada::createForumFolder(folder, corvada::ForumFolder::kDownloadedName,
                               corvada::ForumFolder::kEditsName);
    // The field holds the role hash and the sealed password line; the member keeps the latter.
    std::vector<std::string> lines = corvada::credentialFieldLines(forumCredentials->toPlainText().toStdString());
    if (!lines.empty()) lines.erase(lines.begin());
    forumCredentials->setPlainText(joinedLines(lines));
    std::string passwordFile;
    for (const std::string& line : lines) passwordFile += corvada::memberPasswordFileText(line);
    // A member whose passw.txt could not be written has not really joined on this computer.
    const corvada::Status written =
        corvada::writeTextFile(corvada::ForumFolder(folder).passphraseFile(), passwordFile);
    if (!corvada::succeededOrShown(written)) return;

    forumCredentials->clear();
    joinForumId->clear();
    joinQuibCode->clear();
    joinEmailAddrs->clear();
    corvada::dialogs().message("Congrats! You have now joined the forum!");
}

std::string TForm1::sendJoinRequest(const std::string& n) {
    const corvada::CredentialReading reading =
        corvada::readCredentialText(forumCredentials->toPlainText().toStdString());
    if (reading.outcome != corvada::CredentialReading::Outcome::NotUnsealed)
        forumCredentials->setPlainText(joinedLines(reading.fieldLines));
    if (!reading.accepted()) {
        corvada::dialogs().message(reading.failureMessage);
        return "";
    }
    corvada::JoinRequest request;
    request.email = joinEmailAddrs->text().toStdString();
    request.forumId = joinForumId->text().toStdString();
    request.quibCode = joinQuibCode->text().toStdString();
    request.roleHash = reading.roleHash;
    request.uhash = uhash;
    request.n = n;
    return corvada::directPost(
        corvada::config().serviceHost + corvada::protocol::endpoint::kJoinForum,
        corvada::joinFields(request), false);
}
