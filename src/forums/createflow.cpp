/*
 * Runs the service side of forum creation in three calls: checkNewForum asks whether the id and
 * Quib code may be used, createForum posts the creation request, and keepForumSecrets writes the
 * forum folder and its secrets. Each request carries a fresh value, and the reply must equal the
 * confirmation derived from it. Any other non-empty reply comes back as Refused with the service's
 * text.
 */
#include "forums/createflow.h"

#include "forums/credentials.h"
#include "forums/forumfolder.h"
#include "forums/forumid.h"
#include "forums/forumrequests.h"
#include "net/transfercontrol.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

AvailabilityOutcome checkNewForum(const NewForum& forum, TransferControl* control) {
    if (!isAcceptableNewForumId(forum.forumId) || forum.quibCode.empty()) return create::BadInput{};
    // The expected reply is availabilityConfirmation(nonce), so only an answer to this request
    // matches.
    const std::string nonce = randomText(12);
    std::string answer;
    try {
        answer = trim(directGet(
            availabilityAddress(config().serviceHost, forum.quibCode, forum.forumId, nonce),
            false, control));
    } catch (const Error&) {
        return create::Unreachable{};
    } catch (const TransferCancelled&) {
        return create::Cancelled{};
    }
    if (answer.empty()) return create::NoAnswer{};
    // An unexpected answer is passed on word for word for the caller to show.
    if (answer != availabilityConfirmation(nonce)) return create::Refused{answer};
    return create::Available{};
}

CreationOutcome createForum(const NewForum& forum, const ForumDescription& description,
                            TransferControl* control) {
    if (trim(description.upi) != trim(description.upiRepeated)) return create::UpiMismatch{};
    // The passphrase itself never leaves this computer: only its hash is sent, and both come back
    // in Created.
    const std::string passphrase = randomText(16);
    CreationRequest request;
    request.email = description.email;
    request.upi = description.upi;
    request.descriptionRtf = description.rtf;
    request.forumId = forum.forumId;
    request.quibCode = forum.quibCode;
    request.minimumFee = forum.minimumFee;
    request.hideMembersBelow = forum.hideMembersBelow;
    request.passwordHash = passwordHashOf(passphrase);
    request.uhash = forum.uhash;
    // The time text doubles as the value the confirmation is checked against.
    request.n = unixTimeText();
    // Cut short, the request might have spent the code with nothing to show for it here.
    if (control && control->cancelled()) return create::Cancelled{};
    std::string response;
    try {
        // No control is passed, so once started the post cannot be cancelled, and only Error is
        // caught.
        response = directPost(config().serviceHost + protocol::endpoint::kCreateNewForum,
                              creationFields(request), false);
    } catch (const Error& e) {
        return create::TransportFailed{e.what()};
    }
    if (response.empty()) return create::NoAnswer{};
    if (response != creationConfirmation(request.n)) return create::Refused{response};
    return create::Created{passphrase, request.passwordHash};
}

Status keepForumSecrets(const NewForum& forum, const create::Created& created) {
    const ForumFolder folder = ProgramFolder(forum.programFolder).forum(forum.forumId);
    // The passphrase is written before the credential files because writeCredentialFiles reads it
    // back from passphraseFile.
    createForumFolder(folder.path(), ForumFolder::kEditsName, ForumFolder::kDownloadedName);
    try {
        writeSealedText(created.passphrase, folder.passphraseFile());
        writeCredentialFiles(folder.path(), created.passwordHash);
    } catch (const Error& e) {
        return Status::failure(e.what());
    }
    return Status::success();
}

}  // namespace corvada
