/*
 * Builds the addresses, POST field lists and expected answers of the membership requests, and
 * parses what comes back. Addresses are the service host, then an endpoint, then query fields
 * whose values are URL-encoded through queryField. Expected answers and the control signature are
 * derived from a nonce or ids and a salt read from config().secrets at each call. Sending happens
 * elsewhere; these functions only shape text.
 */
#include "forums/forumrequests.h"

#include <cctype>
#include <sstream>

#include "protocol/checkvalues.h"
#include "protocol/endpoints.h"
#include "protocol/fields.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

namespace corvada {

namespace field = protocol::field;
namespace endpoint = protocol::endpoint;

namespace {

// separator + "name=" + the encoded value.
std::string queryField(char separator, const char* name, const std::string& value) {
    return separator + field::entry(name, urlEncode(value));
}

}  // namespace

std::string availabilityAddress(const std::string& serviceHost, const std::string& quibCode,
                                const std::string& forumId, const std::string& nonce) {
    // Only the first query field takes '?'; every later one takes '&'.
    return serviceHost + endpoint::kCheckNewForum + queryField('?', field::kQuibCode, quibCode) +
           queryField('&', field::kAvailabilityForum, forumId) +
           queryField('&', field::kAvailabilityNonce, nonce);
}

std::string availabilityConfirmation(const std::string& nonce) {
    return protocol::availabilityAnswer(nonce, config().secrets.availabilitySalt);
}

// These values are not URL-encoded by this code; the two numbers are written in decimal with
// std::to_string.
FieldList creationFields(const CreationRequest& r) {
    return {field::entry(field::kEmail, r.email),
            field::entry(field::kUpi, r.upi),
            field::entry(field::kDescription, r.descriptionRtf),
            field::entry(field::kForumId, r.forumId),
            field::entry(field::kQuibCode, r.quibCode),
            field::entry(field::kMinimumFee, std::to_string(r.minimumFee)),
            field::entry(field::kHideMembersBelow, std::to_string(r.hideMembersBelow)),
            field::entry(field::kCreatorPasswordHash, r.passwordHash),
            field::entry(field::kMachineHash, r.uhash),
            field::entry(field::kNonce, r.n)};
}

std::string creationConfirmation(const std::string& n) {
    return protocol::creationAnswer(n, config().secrets.creationSalt);
}

FieldList joinFields(const JoinRequest& r) {
    return {field::entry(field::kEmail, r.email),
            field::entry(field::kForumId, r.forumId),
            field::entry(field::kQuibCode, r.quibCode),
            field::entry(field::kCredential, r.roleHash),
            field::entry(field::kMachineHash, r.uhash),
            field::entry(field::kNonce, r.n)};
}

std::string joinConfirmation(const std::string& n) {
    return protocol::joinAnswer(n, config().secrets.joinSalt);
}

std::string descriptionAddress(const std::string& serviceHost, const std::string& uhash,
                               const std::string& forumId) {
    return serviceHost + endpoint::kGetDescription + queryField('?', field::kUser, uhash) +
           queryField('&', field::kForumId, forumId);
}

std::string readDescriptionAddress(const std::string& serviceHost, const std::string& forumId,
                                   const std::string& n) {
    // The check m is derived from n and the read-description salt, and it is sent beside n.
    const std::string m = protocol::readDescriptionCheck(n, config().secrets.readDescSalt);
    return serviceHost + endpoint::kReadDescription + queryField('?', field::kForumId, forumId) +
           queryField('&', field::kNonce, n) + queryField('&', field::kCheck, m);
}

FieldList topUpFields(const std::string& currentForumId, const std::string& quibCodeText) {
    // Only the Quib code is trimmed; the forum id is sent as given.
    return {field::entry(field::kForumId, currentForumId),
            field::entry(field::kTopUpCode, trim(quibCodeText))};
}

std::optional<std::string> balanceInTopUpReport(const std::string& report) {
    static const std::string kPrefix = "Current balance: ", kSuffix = " Quibs";
    std::istringstream lines(report);
    // Lines are tried in order and the first one that matches wins; each is trimmed first, so
    // spaces around it do not matter.
    for (std::string line; std::getline(lines, line);) {
        const std::string text = trim(line);
        // The length test keeps prefix and suffix from overlapping: "Current balance: Quibs" is 22
        // characters, fewer than 17 + 6, so it is skipped.
        if (text.size() < kPrefix.size() + kSuffix.size() || text.rfind(kPrefix, 0) != 0 ||
            text.compare(text.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        // Whatever lies between them is returned unchecked: "Current balance: 250 Quibs" gives
        // "250".
        return text.substr(kPrefix.size(), text.size() - kPrefix.size() - kSuffix.size());
    }
    return std::nullopt;
}

std::string controlSignature(const std::string& uhash, const std::string& forumId) {
    return protocol::controlSignature(uhash, forumId, config().secrets.controlSalt);
}

std::string forumControlAddress(const std::string& serviceHost, const std::string& forumId,
                                const std::string& forumPasswordHash, const std::string& uhash) {
    // The password hash is sent as given; the signature is computed from uhash and forumId, not
    // from the password.
    return serviceHost + endpoint::kForumControl + queryField('?', field::kForumId, forumId) +
           queryField('&', field::kPasswordHash, forumPasswordHash) +
           queryField('&', field::kControlSignature, controlSignature(uhash, forumId));
}

int minimumFeeFromText(const std::string& text) {
    // Accepts an optional sign followed by decimal digits only; empty text, a lone sign or any
    // other character gives 0.
    if (text.empty()) return 0;
    const bool negative = text[0] == '-';
    size_t i = (negative || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        value = value * 10 + (text[i] - '0');
        // Stopping at 2147483648 keeps value from overflowing long long on long runs of digits,
        // while still letting -2147483648 through.
        if (value > 2147483648LL) return 0;
    }
    if (negative) value = -value;
    // Only a positive value can exceed int here: "2147483648" gives 0, while "-2147483648" becomes
    // INT_MIN.
    if (value > 2147483647LL) return 0;
    return static_cast<int>(value);
}

}  // namespace corvada
