#pragma once
// Joining a forum with a pasted credential text: checked, sent to the service and, once the
// service took the member, the forum's folder and passphrase file written. No widgets and no
// dialogs: the window maps each outcome to its text, corvadactl to an error.
#include <optional>
#include <string>
#include <variant>

#include "forums/forumrequests.h"

namespace corvada {

class TransferControl;

struct JoinForum {
    std::string programFolder, uhash;
    std::string forumId, quibCode, credentialText;  // trimmed
    std::string email;
};

namespace join {

struct EmptyForumId {};
struct FolderTaken {};  // a folder or file of that name is already on this computer
struct BadInput {};     // not letters and digits, or no Quib code
struct CredentialsRefused {
    std::string message;
};
struct NoAnswer {};  // the service answered nothing
struct Refused {
    std::string answer;  // the service's own text
};
struct TransportFailed {
    std::string error;
};
struct PassphraseNotWritten {
    std::string error;
};
struct Joined {};
struct Cancelled {};  // stopped through the TransferControl before the request was sent

}  // namespace join

using JoinOutcome =
    std::variant<join::EmptyForumId, join::FolderTaken, join::BadInput, join::CredentialsRefused,
                 join::NoAnswer, join::Refused, join::TransportFailed, join::PassphraseNotWritten,
                 join::Joined, join::Cancelled>;

struct JoinResult {
    JoinOutcome outcome;
    // What the credentials field shows now, when the flow changed it.
    std::optional<std::string> credentialText;
};

// The request spends the joining fee, so control is heeded only before it is sent (Cancelled);
// once sent it runs to its end and the member's files are written.
JoinResult joinForum(const JoinForum& request, TransferControl* control = nullptr);

// The request alone, for members that need no folder on this computer (corvadactl's sample
// members). NoAnswer, Refused or Joined; transport failures are raised as corvada::Error.
JoinOutcome sendJoinRequest(const JoinRequest& request);

}  // namespace corvada
