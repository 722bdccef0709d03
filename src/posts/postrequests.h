#pragma once
#include <string>

#include "net/transport.h"

namespace corvada {

// Request fields and check values of the index, download and publishing flows. Salts come from
// config().secrets.

FieldList indexRequestFields(const std::string& uhash, const std::string& ph,
                             const std::string& forumId, const std::string& now);

FieldList verifyRequestFields(const std::string& uhash, const std::string& ph,
                              const std::string& forumId, const std::string& n);
// What the service must answer to the membership check sent with n.
std::string verificationValue(const std::string& n);

std::string permitCheckValue(const std::string& uhash, const std::string& forumId,
                             const std::string& n);
FieldList permitRequestFields(const std::string& uhash, const std::string& forumId,
                              const std::string& n, const std::string& ph);

std::string registrationCheckValue(const std::string& uhash, const std::string& forumId,
                                   const std::string& n);
struct Registration {
    std::string uhash, forumId, pinningAnswer, sealedTitle, n, sealedTags, now;
};
FieldList registrationFields(const Registration& r);

// The message that refuses a permit answer (trimmed), or "" when the permit was given.
std::string permitRefusal(const std::string& permit, const std::string& supportEmail);

// Where a permitted post is pinned: Pinata when the permit's first line is exactly "pinata"
// (with the bearer token of line 2), Infura otherwise.
struct PinningTarget {
    bool pinata = false;
    std::string url;
    HeaderList headers;
};
PinningTarget choosePinning(const std::string& permit, const std::string& pinataApi,
                            const std::string& infuraApi);

// A pinning answer (trimmed) is refused when empty or when it names an "error" member.
bool pinningFailed(const std::string& answer);

}  // namespace corvada
