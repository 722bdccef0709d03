#pragma once
// Downloading a post: the service confirms membership, the sealed file comes from the IPFS
// gateways checked against its CID, and is unsealed into the forum's downloaded folder. No
// widgets and no dialogs: the window maps each outcome to its texts.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "ipfs/cid.h"

namespace corvada {

struct PostDownload {
    std::string programFolder, forumId, uhash;
    std::string cid;
    std::string title;  // recorded with the document's hash
    std::vector<std::string> gateways;
};

namespace download {

struct InvalidCid {};
struct UncheckableCid {
    std::string error;
};
struct Ready {
    ipfs::Cid cid;
    std::string localPath;  // where the post goes; it may be there already
};
struct PassphraseUnreadable {
    std::string error;
};
struct NotMember {};
struct Unavailable {
    std::string lastReason;
};
struct TempNotWritten {
    std::string error;
};
struct NotUnsealed {
    std::string tempPath;  // the sealed copy, kept for checking
};
struct Downloaded {
    std::string localPath;
    std::string gateway;
    std::vector<std::string> passedOver;
    std::string recordError;  // "" when the hash record was written
};

// The caller may show that the gateways are being asked now.
enum class Step { Fetching };

}  // namespace download

using DownloadCheck = std::variant<download::InvalidCid, download::UncheckableCid, download::Ready>;
using DownloadOutcome =
    std::variant<download::PassphraseUnreadable, download::NotMember, download::Unavailable,
                 download::TempNotWritten, download::NotUnsealed, download::Downloaded>;

// The content id's checks, and where the post would be kept.
DownloadCheck checkDownload(const PostDownload& post);

// Downloads a post checkDownload found Ready. Transport failures of the membership check are
// raised as corvada::Error.
DownloadOutcome downloadPost(const PostDownload& post, const download::Ready& ready,
                             const std::function<void(download::Step)>& onStep = {});

}  // namespace corvada
