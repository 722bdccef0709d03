#pragma once
// Refreshing a forum's index from the service: the answer is kept as the forum's index.txt for
// the next opening. When index.txt holds posts already, the service is asked for the later ones
// only; a service that answers the whole index is served as before. index.txt stays byte for
// byte what a whole answer would be. No widgets and no dialogs.
#include <cstddef>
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
    // The whole index text; "" when the service sent nothing new (the same header, no posts):
    // index.txt, unchanged, holds it (refreshedIndex reads it). Reading 25 MB there would cost
    // more than the whole refresh.
    std::string index;
    std::string copyError;  // "" when index.txt was written
    // The stored posts the answer did not repeat: 0 when the answer was a whole index.
    std::size_t heldPosts = 0;
    // After a tail answer (heldPosts > 0): the posts it added, five lines each, for
    // parseIndexTail; the posts before them are as they were.
    std::string newPostLines;
    std::string headerLine;  // the answer's first line (balance and offset; parseIndexHeader)
    std::size_t answerBytes = 0;  // the size of the answer's body
};

}  // namespace refresh

using RefreshOutcome =
    std::variant<refresh::PassphraseUnreadable, refresh::NoIndex, refresh::Refreshed,
                 refresh::TransportFailed, refresh::Cancelled>;

// The whole index a refresh left: its text, or index.txt when the answer changed nothing.
std::string refreshedIndex(const refresh::Refreshed& done, const std::string& programFolder,
                           const std::string& forumId);

// control, when given, sees the answer's bytes and may cancel.
RefreshOutcome fetchForumIndex(const std::string& programFolder, const std::string& forumId,
                               const std::string& uhash, TransferControl* control = nullptr);

}  // namespace corvada
