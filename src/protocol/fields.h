#pragma once
// Names of the form and query fields the client sends and the service reads.
#include <string>

namespace corvada::protocol::field {

inline constexpr const char* kEmail = "e";
inline constexpr const char* kUpi = "upi";
inline constexpr const char* kDescription = "d";
inline constexpr const char* kForumId = "fid";
inline constexpr const char* kQuibCode = "k";
inline constexpr const char* kMinimumFee = "mf";
inline constexpr const char* kHideMembersBelow = "mc";
inline constexpr const char* kCreatorPasswordHash = "phash";
inline constexpr const char* kMachineHash = "uhash";       // creation and joining
inline constexpr const char* kNonce = "n";
inline constexpr const char* kCredential = "cred";
inline constexpr const char* kUser = "u";                  // the machine hash elsewhere
inline constexpr const char* kPasswordHash = "ph";
inline constexpr const char* kNow = "now";
inline constexpr const char* kCheck = "m";
inline constexpr const char* kPinningAnswer = "pnt";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kTags = "tags";
inline constexpr const char* kTopUpCode = "kc";
inline constexpr const char* kAvailabilityForum = "f";    // checkNewForum's forum id
inline constexpr const char* kAvailabilityNonce = "t";    // checkNewForum's nonce
inline constexpr const char* kControlSignature = "ss";
inline constexpr const char* kBuild = "b";
// Optional with an index request or a registration: "<posts held>:<digest of the last of them>"
// (protocol/indextail.h).
inline constexpr const char* kHeldIndex = "held";
// The forum control page's own form: the action chosen, and the one just done (the redirect).
inline constexpr const char* kControlAction = "action";
inline constexpr const char* kControlDone = "done";

// Sealed title and tags values start with this marker, so the index tells them from plain text.
inline constexpr const char* kSealedValuePrefix = "!~!~!";

// One "name=value" entry of a form or query.
inline std::string entry(const char* name, const std::string& value) {
    return std::string(name) + "=" + value;
}

}  // namespace corvada::protocol::field
