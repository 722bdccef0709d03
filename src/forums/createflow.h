#pragma once
// Creating a forum in two steps around the description the creator writes: the service first
// confirms that the id and Quib code are fine, then creates the forum, whose folder and secrets
// are written on this computer. No widgets and no dialogs.
#include <string>
#include <variant>

#include "storage/status.h"

namespace corvada {

class TransferControl;

struct NewForum {
    std::string programFolder, uhash;
    std::string forumId, quibCode;  // trimmed
    int minimumFee = 0, hideMembersBelow = 0;
};

struct ForumDescription {
    std::string email, upi, upiRepeated;
    std::string rtf;
};

namespace create {

struct BadInput {};     // the id breaks the new-id rule, or there is no Quib code
struct Unreachable {};  // the availability check failed on the way
struct NoAnswer {};     // the service answered nothing
struct Refused {
    std::string answer;  // the service's own text
};
struct Available {};
struct UpiMismatch {};
struct TransportFailed {
    std::string error;
};
struct Cancelled {};  // stopped through the TransferControl
// The service created the forum; its secrets still have to be kept (keepForumSecrets).
struct Created {
    std::string passphrase, passwordHash;
};

}  // namespace create

using AvailabilityOutcome = std::variant<create::BadInput, create::Unreachable, create::NoAnswer,
                                         create::Refused, create::Available, create::Cancelled>;
using CreationOutcome =
    std::variant<create::UpiMismatch, create::NoAnswer, create::Refused, create::Created,
                 create::TransportFailed, create::Cancelled>;

// Step one: may a forum of this id be created with this Quib code? A transport failure is
// Unreachable. control, when given, sees the bytes and may cancel.
AvailabilityOutcome checkNewForum(const NewForum& forum, TransferControl* control = nullptr);

// Step two: creates it with the description. The request spends the Quib code, so control is
// heeded only before it is sent (Cancelled); once sent it runs to its end.
CreationOutcome createForum(const NewForum& forum, const ForumDescription& description,
                            TransferControl* control = nullptr);

// Step three, once the creator has been told: the forum's folder with its sealed passphrase
// and both credential texts.
Status keepForumSecrets(const NewForum& forum, const create::Created& created);

}  // namespace corvada
