#pragma once
// The request for keeping a forum offline as the window and corvadactl make it from the
// program's settings, so both keep the same way.
#include <string>

#include "posts/offline/keepforum.h"
#include "storage/config.h"

namespace corvada {

// Gateways from the configured prefix and fallbacks, in that order; parallel downloads as
// given, or the ParallelDownloads setting when parallel is 0 or less. No ignore marks.
[[nodiscard]] KeepRequest keepRequestFor(const std::string& programFolder, const std::string& forumId,
                                         const std::string& uhash, const Config& settings,
                                         int parallel = 0);

}  // namespace corvada
