#pragma once
#include <string>

namespace corvada {

// Forum ids are the forum's name at the service and the name of its folder, so only ASCII
// letters and digits are allowed; that also keeps an id from steering a path or an address.

// The whole text is ASCII letters and digits (the empty text included).
bool isLettersAndDigits(const std::string& id);

// Creating a forum: not empty, letters and digits, 12 to 25 characters.
bool isAcceptableNewForumId(const std::string& id);

// Joining a forum: not empty, letters and digits; the length is the service's business.
bool isAcceptableJoinForumId(const std::string& id);

}  // namespace corvada
