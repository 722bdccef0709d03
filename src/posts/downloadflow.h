#pragma once
// Downloading a post: the service confirms membership, the sealed file comes from the IPFS
// gateways checked against its CID, and is unsealed into the forum's downloaded folder. No
// widgets and no dialogs: the window maps each outcome to its texts.
#include <QtGlobal>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "ipfs/cid.h"
#include "posts/verifiedfetch.h"

namespace corvada {

class TransferControl;

struct PostDownload {
    std::string programFolder, forumId, uhash;
    std::string cid;
    std::string title;  // recorded with the document's hash
    std::vector<std::string> gateways;
    // Set when the service confirmed membership of the forum earlier in the same piece of work
    // (keeping a whole forum): the download then does not ask again.
    bool membershipConfirmed = false;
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
// No gateway delivered the post: why, as fetchVerifiedPost tells it.
struct Unavailable : PostUnavailable {};
struct TempNotWritten {
    std::string error;
};
struct NotUnsealed {
    std::string tempPath;  // the sealed copy, kept for checking
};
struct TransportFailed {
    std::string error;  // the membership check's transport failure
};
// Stopped through the TransferControl: nothing was written.
struct Cancelled {};
struct Downloaded {
    std::string localPath;
    std::string gateway;
    std::vector<std::string> passedOver;
    std::string recordError;  // "" when the hash record was written
};

// The caller may show that the gateways are being asked now.
enum class Step { Fetching };

// The step names a TransferControl is given, for a progress display.
inline constexpr const char* kCheckingStep = QT_TRANSLATE_NOOP("Steps", "Checking membership");
inline constexpr const char* kDownloadingStep = QT_TRANSLATE_NOOP("Steps", "Downloading");

}  // namespace download

using DownloadCheck = std::variant<download::InvalidCid, download::UncheckableCid, download::Ready>;
using DownloadOutcome =
    std::variant<download::PassphraseUnreadable, download::NotMember, download::Unavailable,
                 download::TempNotWritten, download::NotUnsealed, download::Downloaded,
                 download::TransportFailed, download::Cancelled>;

// The content id's checks, and where the post would be kept.
DownloadCheck checkDownload(const PostDownload& post);

// Downloads a post checkDownload found Ready. control, when given, sees the bytes of each
// request and may cancel; the post is then neither fetched further nor written.
DownloadOutcome downloadPost(const PostDownload& post, const download::Ready& ready,
                             const std::function<void(download::Step)>& onStep = {},
                             TransferControl* control = nullptr);

}  // namespace corvada
