// Joining a forum from the right half of the "Create/Join" tab.
#include "app/forums/forumscontroller.h"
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
#include "platform/translation.h"

namespace {

// Trims the line edit's text, writes the trimmed text back into the field so the user sees what
// will be used, and returns it.
std::string trimField(QLineEdit* edit) {
    const std::string text = corvada::trim(edit->text().toStdString());
    edit->setText(QString::fromStdString(text));
    return text;
}

// Works like the line-edit overload, for the multi-line credentials box: the box is rewritten with
// its trimmed text.
std::string trimField(QPlainTextEdit* edit) {
    const std::string text = corvada::trim(edit->toPlainText().toStdString());
    edit->setPlainText(QString::fromStdString(text));
    return text;
}

}  // namespace

// Builds one JoinForum request from the session's program folder and uhash plus the four join
// fields, runs joinForum, then tidies the fields and reports the outcome. The forum id and
// credentials are trimmed in their fields before the call, while the Quib code is trimmed only in
// the request at first.
void ForumsController::joinForumBtnClick() {
    corvada::JoinForum request;
    request.programFolder = session().programFolder;
    request.uhash = session().uhash;
    request.forumId = trimField(joinForumId);
    request.credentialText = trimField(forumCredentials);
    request.quibCode = corvada::trim(joinQuibCode->text().toStdString());
    // The email address goes as typed: it is neither trimmed nor rewritten in its field.
    request.email = joinEmailAddrs->text().toStdString();
    const corvada::JoinResult result = corvada::joinForum(request);
    const corvada::JoinOutcome& outcome = result.outcome;
    // The Quib code field is tidied only once the forum id has passed its first checks.
    if (!std::holds_alternative<corvada::join::EmptyForumId>(outcome) &&
        !std::holds_alternative<corvada::join::FolderTaken>(outcome))
        trimField(joinQuibCode);
    // When joinForum hands back credential text, that text replaces what the box holds. Otherwise
    // the box keeps the trimmed text written above.
    if (result.credentialText)
        forumCredentials->setPlainText(QString::fromStdString(*result.credentialText));
    // request.forumId holds the trimmed id, so the "already exists" message names the same id that
    // was checked.
    showJoinOutcome(outcome, request.forumId);
}

// Shows at most one dialog for the outcome, chosen by its alternative in the order below. Any
// alternative not tested here shows nothing and leaves the fields as they are.
void ForumsController::showJoinOutcome(const corvada::JoinOutcome& outcome, const std::string& forumId) {
    namespace join = corvada::join;
    if (std::holds_alternative<join::EmptyForumId>(outcome)) {
        corvada::dialogs().message(corvada::translated("ForumsController", "Forum ID cannot be empty"));
    } else if (std::holds_alternative<join::FolderTaken>(outcome)) {
        corvada::dialogs().message(corvada::withValues(
            corvada::translated("ForumsController", "A directory by this forum name already exists:\n\n%1"), {forumId}));
    } else if (std::holds_alternative<join::BadInput>(outcome)) {
        corvada::dialogs().message(
            corvada::translated("ForumsController", "Forum ID is incorrectly formatted\nAlso please note: "
                                                    "Quib Code cannot be empty"));
    } else if (const auto* refused = std::get_if<join::CredentialsRefused>(&outcome)) {
        // The refusal texts come from the outcome as given and are not translated here.
        corvada::dialogs().message(refused->message);
    } else if (const auto* answer = std::get_if<join::Refused>(&outcome)) {
        corvada::dialogs().message(answer->answer);
    } else if (const auto* failed = std::get_if<join::TransportFailed>(&outcome)) {
        // The transport failure is the only case shown as an error rather than a plain message.
        corvada::dialogs().error(corvada::unreachableText(corvada::translated("ForumsController", "the forum service"), failed->error));
    } else if (const auto* unwritten = std::get_if<join::PassphraseNotWritten>(&outcome)) {
        corvada::dialogs().message(unwritten->error);
    } else if (std::holds_alternative<join::Joined>(outcome)) {
        // All four fields are cleared before the congratulations appear, so a second click cannot
        // resend the same join.
        forumCredentials->clear();
        joinForumId->clear();
        joinQuibCode->clear();
        joinEmailAddrs->clear();
        corvada::dialogs().message(corvada::translated("ForumsController", "Congrats! You have now joined the forum!"));
    }
}
