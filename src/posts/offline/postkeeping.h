#pragma once
// Keeping one post: the download flow writes it beside its place under a scratch name, and only
// a complete, unsealed post is renamed into place.
#include <string>
#include <vector>

#include "posts/postrecord.h"

namespace corvada {

struct PostKept {
    bool ok = false;
    long long bytes = 0;   // of the unsealed post when ok
    std::string reason;    // why not, ready to show, when !ok
    bool onDisk = false;   // !ok because the post could not be written on this computer
};

// The post's place under the forum's downloaded folder plus this; never a CID's own name.
inline constexpr const char* kPartSuffix = ".part";

class TransferControl;

// Downloads, checks and unseals post into its place; membershipConfirmed skips asking the
// service again. control (may be null) may cancel: nothing is then left in place. Throws
// nothing.
PostKept keepPost(const std::string& programFolder, const std::string& forumId,
                  const std::string& uhash, const std::vector<std::string>& gateways,
                  const TMyRec& post, bool membershipConfirmed = false,
                  TransferControl* control = nullptr);

}  // namespace corvada
