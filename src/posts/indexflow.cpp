#include "posts/indexflow.h"

#include "net/transfercontrol.h"
#include "net/transferpace.h"
#include "net/transport.h"
#include "posts/datetext.h"
#include "posts/postfiles.h"
#include "posts/postrequests.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

namespace corvada {

RefreshOutcome fetchForumIndex(const std::string& programFolder, const std::string& forumId,
                               const std::string& uhash, TransferControl* control) {
    // Without the password hash no index can be asked for.
    const auto ph = forumPasswordHash(programFolder, forumId);
    if (!ph.ok()) return refresh::PassphraseUnreadable{ph.error()};
    std::string index;
    // The service may take its time to answer, but not to trickle the answer once it began.
    const TransferPace pace = ratePace();
    try {
        index = postForm(config().serviceHost + protocol::endpoint::kCompiledIndex,
                         indexRequestFields(uhash, ph.value(), forumId, nowText()), control, &pace);
    } catch (const Error& e) {
        return refresh::TransportFailed{e.what()};
    } catch (const TransferCancelled&) {
        return refresh::Cancelled{};
    }
    if (index.empty()) return refresh::NoIndex{};
    // The stored copy only serves the next opening: a failed write is reported, and the answer
    // is used all the same.
    const Status kept = writeTextFile(indexFilePath(programFolder, forumId), index);
    return refresh::Refreshed{std::move(index), kept.error()};
}

}  // namespace corvada
