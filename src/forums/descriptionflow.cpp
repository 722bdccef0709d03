/*
 * Asks the service for a forum's description with one GET and sorts the answer into the four
 * outcomes of DescriptionOutcome; nothing is stored here.
 */
#include "forums/descriptionflow.h"

#include "forums/forumrequests.h"
#include "net/transfercontrol.h"
#include "net/transport.h"
#include "storage/config.h"
#include "storage/error.h"

namespace corvada {

DescriptionOutcome fetchDescription(const std::string& uhash, const std::string& forumId,
                                    TransferControl* control) {
    std::string body;
    try {
        body = directGet(descriptionAddress(config().serviceHost, uhash, forumId), false, control);
    } catch (const Error& e) {
        return describe::TransportFailed{e.what()};
    } catch (const TransferCancelled&) {
        return describe::Cancelled{};
    }
    // An empty body is how the service says there is nothing to show.
    if (body.empty()) return describe::NoDescription{};
    return describe::Fetched{std::move(body)};
}

}  // namespace corvada
