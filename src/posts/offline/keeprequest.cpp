/*
 * Builds a KeepRequest from its arguments and the program's Config, so every caller derives
 * gateways and the download count the same way from the settings.
 */
#include "posts/offline/keeprequest.h"

#include "posts/verifiedfetch.h"

namespace corvada {

KeepRequest keepRequestFor(const std::string& programFolder, const std::string& forumId,
                           const std::string& uhash, const Config& settings, int parallel) {
    KeepRequest request;
    request.programFolder = programFolder;
    request.forumId = forumId;
    request.uhash = uhash;
    request.gateways = gatewayList(settings.gatewayPrefix, settings.fallbackGateways);
    // For example, parallel 0 with ParallelDownloads 3 gives 3 downloads at once.
    request.parallel = parallel > 0 ? parallel : settings.parallelDownloads;
    return request;
}

}  // namespace corvada
