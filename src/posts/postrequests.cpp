/*
 * Builds the form fields and salted check values that the publishing and index requests send, and
 * reads the service's permit and pinning answers. Each check value is computed afresh from
 * config().secrets over the user hash, forum id and nonce it covers. permitRefusal turns a permit
 * answer into the member's message, choosePinning picks the upload target from a permitted answer,
 * and pinningFailed judges the upload's reply.
 */
#include "posts/postrequests.h"

#include <cstdio>
#include <string_view>

#include "protocol/checkvalues.h"
#include "protocol/fields.h"
#include "protocol/refusals.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "platform/translation.h"

namespace corvada {

namespace field = protocol::field;
namespace refusal = protocol::refusal;

// Differs from the verify request only in its last field: the current time instead of a nonce.
FieldList indexRequestFields(const std::string& uhash, const std::string& ph,
                             const std::string& forumId, const std::string& now) {
    return {field::entry(field::kUser, uhash), field::entry(field::kPasswordHash, ph),
            field::entry(field::kForumId, forumId), field::entry(field::kNow, now)};
}

FieldList verifyRequestFields(const std::string& uhash, const std::string& ph,
                              const std::string& forumId, const std::string& n) {
    return {field::entry(field::kUser, uhash), field::entry(field::kPasswordHash, ph),
            field::entry(field::kForumId, forumId), field::entry(field::kNonce, n)};
}

std::string verificationValue(const std::string& n) {
    return protocol::verificationAnswer(n, config().secrets.verifySalt);
}

std::string permitCheckValue(const std::string& uhash, const std::string& forumId,
                             const std::string& n) {
    return protocol::permitCheck(uhash, forumId, n, config().secrets.permitSalt);
}

// The check field is computed from the same n that goes in the nonce field, so the service can
// recompute it from the fields it receives.
FieldList permitRequestFields(const std::string& uhash, const std::string& forumId,
                              const std::string& n, const std::string& ph) {
    return {field::entry(field::kUser, uhash), field::entry(field::kForumId, forumId),
            field::entry(field::kNonce, n),
            field::entry(field::kCheck, permitCheckValue(uhash, forumId, n)),
            field::entry(field::kPasswordHash, ph)};
}

std::string registrationCheckValue(const std::string& uhash, const std::string& forumId,
                                   const std::string& n) {
    return protocol::registrationCheck(uhash, forumId, n, config().secrets.registerSalt);
}

// Title and tags go out already sealed, each behind kSealedValuePrefix; the check covers only user
// hash, forum id and nonce, not the title, tags or pinning answer.
FieldList registrationFields(const Registration& r) {
    return {field::entry(field::kUser, r.uhash),
            field::entry(field::kForumId, r.forumId),
            field::entry(field::kPinningAnswer, r.pinningAnswer),
            field::entry(field::kTitle, field::kSealedValuePrefix + r.sealedTitle),
            field::entry(field::kNonce, r.n),
            field::entry(field::kTags, field::kSealedValuePrefix + r.sealedTags),
            field::entry(field::kNow, r.now),
            field::entry(field::kCheck, registrationCheckValue(r.uhash, r.forumId, r.n))};
}

namespace {

// "!1! 2 of 3": the service's count of members and the number posting needs, said in words;
// "" when the service did not give them.
std::string memberCountText(const std::string& permit) {
    // Called only once permit is known to contain kTooFewMembers; the numbers are read from just
    // after that marker.
    const size_t at = permit.find(refusal::kTooFewMembers);
    int members = 0, needed = 0;
    const std::string rest = permit.substr(at + std::string_view(refusal::kTooFewMembers).size());
    // Both counts must read, members must not be negative and needed must exceed members: e.g. a
    // rest of " 2 of 3" gives members 2 and needed 3, while " 3 of 3" or a lone number gives "".
    if (std::sscanf(rest.c_str(), " %9d of %9d", &members, &needed) != 2 || members < 0 ||
        needed <= members)
        return "";
    return withValues(translated("PostRequests", "This forum has %n member(s); posting opens at %1.\n\n", nullptr, members),
                      {std::to_string(needed)});
}

}  // namespace

std::string permitRefusal(const std::string& permit, const std::string& supportEmail) {
    struct Code {
        const char* code;
        std::string text;
    };
    const Code codes[] = {
        {refusal::kNotGiven,
         withValues(translated("PostRequests", "Permission was not given for next step\nContact %1 if this "
                                               "error "
                                               "persists for no reason\n\n"),
                    {supportEmail})},
        {refusal::kTooFewMembers, translated("PostRequests", "Currently there are not enough members in this "
                                                             "forum\n"
                                                             "Posting is allowed ONLY after the forum has at\n"
                                                             "least the minimum members mentioned in our documentation\n\n")},
        {refusal::kViewerOnly,
         translated("PostRequests", "You are only a viewer\nViewers cannot post anything into this forum\n\n")},
        {refusal::kSetupDue, translated("PostRequests", "The forum is paused as setup amount \nhas not yet "
                                                        "been met.\n\n")},
        {refusal::kNoQuibs,
         translated("PostRequests", "There are not enough Quibs currently\navailable in this forum for "
                                    "posting.\n\n")},
        {refusal::kSystemError,
         withValues(translated("PostRequests", "This is a system error\nPlease inform us. Contact %1\n\n"), {supportEmail})},
    };
    // Every code found anywhere in permit adds its text, in table order, so one answer naming two
    // codes shows both; when none is found the message stays "" and the permit counts as given.
    std::string message;
    for (const auto& c : codes) {
        if (permit.find(c.code) == std::string::npos) continue;
        message += c.text;
        if (c.code == std::string_view(refusal::kTooFewMembers)) message += memberCountText(permit);
    }
    // A paused answer overrides everything gathered above: the member is shown the permit text
    // itself.
    if (permit.find(refusal::kPaused) != std::string::npos) message = permit;
    return message;
}

PinningTarget choosePinning(const std::string& permit, const std::string& pinataApi,
                            const std::string& infuraApi) {
    auto lineEnd = [&](size_t from) {
        size_t e = permit.find_first_of("\r\n", from);
        return e == std::string::npos ? permit.size() : e;
    };
    // The first line, up to the first \r or \n, names the service; the second, after a \r\n or a
    // single break, is the bearer token. E.g. "pinata\r\nabc\r\n" gives service "pinata" and token
    // "abc"; a one-line permit leaves the token empty.
    size_t end1 = lineEnd(0);
    std::string service = permit.substr(0, end1);
    std::string token;
    if (end1 < permit.size()) {
        size_t start2 = end1 + ((permit[end1] == '\r' && end1 + 1 < permit.size() &&
                                 permit[end1 + 1] == '\n') ? 2 : 1);
        token = permit.substr(start2, lineEnd(start2) - start2);
    }
    PinningTarget target;
    if (service == "pinata") {
        target.pinata = true;
        target.url = pinataApi + "/pinning/pinFileToIPFS";
        target.headers = {"Authorization:Bearer " + token};
    } else {
        target.url = infuraApi + "/api/v0/add?quiet";
    }
    return target;
}

bool pinningFailed(const std::string& answer) {
    // Matches the quoted word "error" anywhere in the answer, not only as a member name.
    return answer.empty() || answer.find("\"error\"") != std::string::npos;
}

}  // namespace corvada
