#pragma once
// The check values both sides compute: MD5 over the request's values and a salt both know.
// Salts are settings on both sides, so they are passed in.
#include <string>

namespace corvada::protocol {

// What checkNewForum answers when the forum id and Quib code are fine (t = nonce).
std::string availabilityAnswer(const std::string& nonce, const std::string& salt);
// What createNewForum and joinForum answer when they succeeded for n.
std::string creationAnswer(const std::string& n, const std::string& salt);
std::string joinAnswer(const std::string& n, const std::string& salt);
// The m of a readDesc request for n.
std::string readDescriptionCheck(const std::string& n, const std::string& salt);
// The ss of the creator's control page.
std::string controlSignature(const std::string& uhash, const std::string& forumId,
                             const std::string& salt);
// What verifyuserforum answers for a member.
std::string verificationAnswer(const std::string& n, const std::string& salt);
// The m of a permit request and of a post registration.
std::string permitCheck(const std::string& uhash, const std::string& forumId,
                        const std::string& n, const std::string& salt);
std::string registrationCheck(const std::string& uhash, const std::string& forumId,
                              const std::string& n, const std::string& salt);
// The editor or viewer credential of a forum (salt = that role's salt).
std::string roleCredential(const std::string& forumPasswordHash, const std::string& roleSalt);

}  // namespace corvada::protocol
