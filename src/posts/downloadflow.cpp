#include "posts/downloadflow.h"

#include "net/transfercontrol.h"
#include "net/transport.h"
#include "posts/postfiles.h"
#include "posts/postrequests.h"
#include "posts/verifiedfetch.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

bool serviceConfirmsMembership(const PostDownload& post, const std::string& ph,
                               TransferControl* control) {
    const std::string n = unixTimeText();
    const std::string answer =
        trim(postForm(config().serviceHost + protocol::endpoint::kVerifyMember,
                      verifyRequestFields(post.uhash, ph, post.forumId, n), control));
    return answer == verificationValue(n);
}

// Unseals the checked file into localPath by way of a scratch copy.
DownloadOutcome unsealInto(const PostDownload& post, const VerifiedPost& fetched,
                           const std::string& localPath) {
    const std::string temp = makeTempFile("dlp");
    if (Status s = writeTextFile(temp, fetched.bytes); !s.ok())
        return download::TempNotWritten{s.error()};
    // A post cannot be unsealed without the forum's passphrase.
    const auto passphrase = readSealedText(passphraseFilePath(post.programFolder, post.forumId));
    if (!passphrase.ok()) {
        deleteFile(temp);
        return download::PassphraseUnreadable{passphrase.error()};
    }
    // Unsealed in memory and kept as a private file: the post's text never lies in the folder
    // in the clear.
    std::string plain;
    bool hadMember = false;
    if (!unsealBytes(passphrase.value(), fetched.bytes, &plain, &hadMember)) deleteFile(localPath);
    else if (hadMember) {
        if (Status s = writePrivateFile(localPath, plain); !s.ok()) throw Error(s.error());
    }
    if (!fileExists(localPath)) return download::NotUnsealed{temp};
    // The record only names the post's title and forum: a failed write is reported and the
    // downloaded post is kept all the same. It is named by the post's own bytes, not by their
    // sealed form.
    const Status recorded = writePrivateFile(hashFilePath(post.programFolder, md5Hex(plain)),
                                             hashFileText(post.title, post.forumId));
    deleteFile(temp);
    return download::Downloaded{localPath, fetched.gateway, fetched.passedOver, recorded.error()};
}

}  // namespace

DownloadCheck checkDownload(const PostDownload& post) {
    if (!isSafeCid(post.cid)) return download::InvalidCid{};
    auto parsed = ipfs::parseCid(post.cid);
    if (!parsed) return download::UncheckableCid{parsed.error()};
    return download::Ready{parsed.value(),
                           downloadedDocumentPath(post.programFolder, post.forumId, post.cid)};
}

DownloadOutcome downloadPost(const PostDownload& post, const download::Ready& ready,
                             const std::function<void(download::Step)>& onStep,
                             TransferControl* control) {
    // Without the password hash membership cannot be shown to the service.
    const auto ph = forumPasswordHash(post.programFolder, post.forumId);
    if (!ph.ok()) return download::PassphraseUnreadable{ph.error()};
    PostFetchOutcome fetched;
    try {
        if (!post.membershipConfirmed) {
            if (control) control->setStep(download::kCheckingStep);
            if (!serviceConfirmsMembership(post, ph.value(), control)) return download::NotMember{};
        }

        if (onStep) onStep(download::Step::Fetching);
        if (control) control->setStep(download::kDownloadingStep);
        // Nothing reaches the disk before it has been checked against the CID.
        fetched = fetchVerifiedPost(ready.cid, post.gateways, networkGatewayFetch(control));
    } catch (const Error& e) {
        return download::TransportFailed{e.what()};
    } catch (const TransferCancelled&) {
        return download::Cancelled{};
    }
    if (const auto* failed = std::get_if<PostUnavailable>(&fetched))
        return download::Unavailable{*failed};
    // A cancel that came with the last bytes still leaves the disk as it was.
    if (control && control->cancelled()) return download::Cancelled{};
    return unsealInto(post, std::get<VerifiedPost>(fetched), ready.localPath);
}

}  // namespace corvada
