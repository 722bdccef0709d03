/*
 * Checks forum ids: joining needs a non-empty ASCII letters-and-digits id, and creating also needs
 * a length of 12 to 25.
 */
#include "forums/forumid.h"

namespace corvada {

namespace {

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool isLettersAndDigits(const std::string& id) {
    for (char c : id) {
        if (!isAsciiLetterOrDigit(c)) return false;
    }
    return true;
}

bool isAcceptableNewForumId(const std::string& id) {
    // For example, an 11-character id fails here even though it could be joined.
    return isAcceptableJoinForumId(id) && id.size() >= 12 && id.size() <= 25;
}

bool isAcceptableJoinForumId(const std::string& id) {
    return !id.empty() && isLettersAndDigits(id);
}

}  // namespace corvada
