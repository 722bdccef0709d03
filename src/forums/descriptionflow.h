#pragma once
// Fetching a joined forum's description from the service, the document the Forums tab shows.
// No widgets and no dialogs: the window keeps it as the forum's description file.
#include <string>
#include <variant>

namespace corvada {

class TransferControl;

namespace describe {

struct NoDescription {};  // the service answered nothing: no such forum, or not a member
struct TransportFailed {
    std::string error;
};
struct Cancelled {};
struct Fetched {
    std::string rtf;  // as received: neither trimmed nor decoded
};

}  // namespace describe

using DescriptionOutcome = std::variant<describe::NoDescription, describe::TransportFailed,
                                        describe::Cancelled, describe::Fetched>;

// control, when given, sees the answer's bytes and may cancel.
DescriptionOutcome fetchDescription(const std::string& uhash, const std::string& forumId,
                                    TransferControl* control = nullptr);

}  // namespace corvada
