#pragma once
// Refreshing a forum's index from the service: the answer is kept as the forum's index.txt for
// the next opening. No widgets and no dialogs.
#include <string>
#include <variant>

namespace corvada {

class TransferControl;

namespace refresh {

struct PassphraseUnreadable {
    std::string error;
};
struct NoIndex {};  // the service answered nothing: not a member, or no such forum
struct TransportFailed {
    std::string error;
};
struct Cancelled {};  // stopped through the TransferControl; index.txt is as it was
struct Refreshed {
    std::string index;
    std::string copyError;  // "" when index.txt was written
};

}  // namespace refresh

using RefreshOutcome =
    std::variant<refresh::PassphraseUnreadable, refresh::NoIndex, refresh::Refreshed,
                 refresh::TransportFailed, refresh::Cancelled>;

// control, when given, sees the answer's bytes and may cancel.
RefreshOutcome fetchForumIndex(const std::string& programFolder, const std::string& forumId,
                               const std::string& uhash, TransferControl* control = nullptr);

}  // namespace corvada
