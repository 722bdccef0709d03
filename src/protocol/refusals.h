#pragma once
// The codes a posting permit answer carries instead of a permit, one per line.

namespace corvada::protocol::refusal {

inline constexpr const char* kNotGiven = "!!";        // the request could not be verified
inline constexpr const char* kTooFewMembers = "!1!";
inline constexpr const char* kViewerOnly = "!2!";
inline constexpr const char* kSetupDue = "!3!";       // the setup fee has not been met
inline constexpr const char* kNoQuibs = "!4!";
inline constexpr const char* kSystemError = "!5!";
// An answer starting with this line is the creator's pause, shown to the member as it is.
inline constexpr const char* kPaused = "PAUSED";

}  // namespace corvada::protocol::refusal

// Why the service did not register a post. Its answer to a registration stays empty (the client
// would keep any text as the index), so the reason travels in a header field of its own.
namespace corvada::protocol::registration {

inline constexpr const char* kRefusalHeader = "X-Corvada-Refusal";
inline constexpr const char* kNotMember = "not a member of this forum";
inline constexpr const char* kPaused = "the forum is paused";
inline constexpr const char* kPostingRefused = "posting refused: ";  // then the permit's first code
inline constexpr const char* kUnknownContent = "the pinned content is unknown";
inline constexpr const char* kDuplicate = "this content is already registered in the forum";
inline constexpr const char* kBalanceTooLow = "balance too low";
inline constexpr const char* kNoCid = "the pinning answer names no CID";
inline constexpr const char* kCheckMismatch = "check value does not match";
// With an IPFS node of its own (503, 503, 503, 502).
inline constexpr const char* kNodeSilent = "the IPFS node did not answer in time; nothing was spent";
inline constexpr const char* kNodeFault = "the IPFS node failed to answer; nothing was spent";
inline constexpr const char* kNodeBusy = "too many registrations wait for the IPFS node";
inline constexpr const char* kNodeUnproven =
    "the IPFS node's answer does not prove the content; nothing was spent";

}  // namespace corvada::protocol::registration
