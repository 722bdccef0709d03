#pragma once
#include <optional>
#include <string>

#include "net/transport.h"

namespace corvada {

// Addresses, field lists and expected answers of the membership requests. Every value that
// comes from the user, a folder name or the service is encoded before it goes into an address,
// so it cannot add keys or change the path.

// GET serviceHost + "/checkNewForum.php?k=..&f=..&t=..".
std::string availabilityAddress(const std::string& serviceHost, const std::string& quibCode,
                                const std::string& forumId, const std::string& nonce);
// The service's "id and code are fine" answer for nonce.
std::string availabilityConfirmation(const std::string& nonce);

struct CreationRequest {
    std::string email, upi, descriptionRtf, forumId, quibCode;
    int minimumFee = 0, hideMembersBelow = 0;
    std::string passwordHash, uhash, n;
};
FieldList creationFields(const CreationRequest& r);       // for "/createNewForum.php"
std::string creationConfirmation(const std::string& n);

struct JoinRequest {
    std::string email, forumId, quibCode, roleHash, uhash, n;
};
FieldList joinFields(const JoinRequest& r);               // for "/joinForum.php"
std::string joinConfirmation(const std::string& n);

// GET serviceHost + "/getdescrip.php?u=..&fid=..".
std::string descriptionAddress(const std::string& serviceHost, const std::string& uhash,
                               const std::string& forumId);

// GET serviceHost + "/readDesc.php?fid=..&n=..&m=..", m proving the request for n.
std::string readDescriptionAddress(const std::string& serviceHost, const std::string& forumId,
                                   const std::string& n);

// Fields for "/addQuibs2Forum.php": the open forum and the trimmed Quib code.
FieldList topUpFields(const std::string& currentForumId, const std::string& quibCodeText);
// The balance a top-up report names on a line "Current balance: <balance> Quibs", as the index
// header would give it; empty when no line does.
std::optional<std::string> balanceInTopUpReport(const std::string& report);

// The creator's control page: serviceHost + "/forumControl.php?fid=..&ph=..&ss=..".
std::string controlSignature(const std::string& uhash, const std::string& forumId);
std::string forumControlAddress(const std::string& serviceHost, const std::string& forumId,
                                const std::string& forumPasswordHash, const std::string& uhash);

// The minimum joining fee from the fee file's text: a whole decimal number, 0 otherwise.
int minimumFeeFromText(const std::string& text);

}  // namespace corvada
