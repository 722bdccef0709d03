/*
 * Each check value is md5Hex of its inputs joined with no separator, in parameter order and with
 * the salt last; the other side must join the same strings in the same order for the values to
 * match.
 */
#include "protocol/checkvalues.h"

#include "protocol/md5.h"

namespace corvada::protocol {

// This and the other answers below that take two values compute the same digest; only the salt the
// caller passes tells them apart.
std::string availabilityAnswer(const std::string& nonce, const std::string& salt) {
    return md5Hex(nonce + salt);
}

std::string creationAnswer(const std::string& n, const std::string& salt) {
    return md5Hex(n + salt);
}

std::string joinAnswer(const std::string& n, const std::string& salt) { return md5Hex(n + salt); }

std::string readDescriptionCheck(const std::string& n, const std::string& salt) {
    return md5Hex(n + salt);
}

std::string controlSignature(const std::string& uhash, const std::string& forumId,
                             const std::string& salt) {
    return md5Hex(uhash + forumId + salt);
}

std::string verificationAnswer(const std::string& n, const std::string& salt) {
    return md5Hex(n + salt);
}

// permitCheck and registrationCheck are computed identically as well.
std::string permitCheck(const std::string& uhash, const std::string& forumId,
                        const std::string& n, const std::string& salt) {
    return md5Hex(uhash + forumId + n + salt);
}

std::string registrationCheck(const std::string& uhash, const std::string& forumId,
                              const std::string& n, const std::string& salt) {
    return md5Hex(uhash + forumId + n + salt);
}

std::string roleCredential(const std::string& forumPasswordHash, const std::string& roleSalt) {
    return md5Hex(forumPasswordHash + roleSalt);
}

}  // namespace corvada::protocol
