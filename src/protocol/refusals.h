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
