#include "forums/joinflow.h"

#include <vector>

#include "forums/credentials.h"
#include "forums/forumfolder.h"
#include "forums/forumid.h"
#include "net/transfercontrol.h"
#include "net/transport.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// Anything of that name (also a plain file) would keep the member's files from being written
// after the service has taken the joining fee.
bool nameTaken(const ForumFolder& folder) {
    const std::string path = folder.path().substr(0, folder.path().size() - 1);
    return folderExists(path) || fileExists(path);
}

// The member keeps the sealed password line: the field drops the role hash, and passw.txt
// holds the rest.
JoinResult keepPassphrase(const ForumFolder& folder, const std::string& fieldText) {
    createForumFolder(folder.path(), ForumFolder::kDownloadedName, ForumFolder::kEditsName);
    std::vector<std::string> lines = credentialFieldLines(fieldText);
    if (!lines.empty()) lines.erase(lines.begin());
    std::string passwordFile;
    for (const std::string& line : lines) passwordFile += memberPasswordFileText(line);
    // A member whose passw.txt could not be written has not really joined on this computer.
    const Status written = writePrivateFile(folder.passphraseFile(), passwordFile);
    if (!written.ok()) return {join::PassphraseNotWritten{written.error()}, joinedLines(lines)};
    return {join::Joined{}, joinedLines(lines)};
}

}  // namespace

JoinOutcome sendJoinRequest(const JoinRequest& request) {
    const std::string answer = directPost(config().serviceHost + protocol::endpoint::kJoinForum,
                                          joinFields(request), false);
    if (answer.empty()) return join::NoAnswer{};
    if (answer != joinConfirmation(request.n)) return join::Refused{answer};
    return join::Joined{};
}

JoinResult joinForum(const JoinForum& j, TransferControl* control) {
    if (j.forumId.empty()) return {join::EmptyForumId{}, std::nullopt};
    // Only an id of letters and digits is looked up on disk; any other is refused below.
    const bool wellFormed = isLettersAndDigits(j.forumId);
    const ForumFolder folder = ProgramFolder(j.programFolder).forum(j.forumId);
    if (wellFormed && nameTaken(folder)) return {join::FolderTaken{}, std::nullopt};
    if (!wellFormed || j.quibCode.empty()) return {join::BadInput{}, std::nullopt};

    std::optional<std::string> field;
    const CredentialReading reading = readCredentialText(j.credentialText);
    if (reading.outcome != CredentialReading::Outcome::NotUnsealed)
        field = joinedLines(reading.fieldLines);
    if (!reading.accepted()) return {join::CredentialsRefused{reading.failureMessage}, field};

    const JoinRequest request{j.email, j.forumId, j.quibCode, reading.roleHash, j.uhash,
                              unixTimeText()};
    if (control && control->cancelled()) return {join::Cancelled{}, field};
    JoinOutcome answer;
    try {
        answer = sendJoinRequest(request);
    } catch (const Error& e) {
        return {join::TransportFailed{e.what()}, field};
    }
    if (!std::holds_alternative<join::Joined>(answer)) return {answer, field};
    return keepPassphrase(folder, field.value_or(j.credentialText));
}

}  // namespace corvada
