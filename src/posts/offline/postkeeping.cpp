/*
 * Keeps one post by checking its index entry, downloading and unsealing it under a scratch name
 * beside its final place, and renaming it into place only when the download flow reports
 * Downloaded. Each failure path deletes the scratch file and returns a PostKept with a reason to
 * show. onDisk is set for write failures on this computer: an exception from the download, a
 * TempNotWritten outcome, or a failed move.
 */
#include "posts/offline/postkeeping.h"

#include <cstdio>
#include <exception>
#include <variant>

#include "posts/downloadflow.h"
#include "storage/atomicfile.h"
#include "storage/textfile.h"
#include "platform/translation.h"

namespace corvada {
namespace {

// Visitor over DownloadOutcome giving each failure its text, either translated here or carried by
// the outcome; Downloaded yields "" since success is never reported through it.
struct ReasonOf {
    std::string operator()(const download::PassphraseUnreadable& e) const {
        return withValues(translated("PostKeeping", "The forum's passphrase could not be read: %1"), {e.error});
    }
    std::string operator()(const download::NotMember&) const {
        return translated("PostKeeping", "The service did not confirm membership of the forum");
    }
    std::string operator()(const download::Unavailable& e) const { return e.lastReason; }
    std::string operator()(const download::TempNotWritten& e) const {
        return withValues(translated("PostKeeping", "A scratch file could not be written: %1"), {e.error});
    }
    std::string operator()(const download::NotUnsealed&) const {
        return translated("PostKeeping", "The post could not be unsealed with the forum's passphrase");
    }
    std::string operator()(const download::TransportFailed& e) const { return e.error; }
    std::string operator()(const download::Cancelled&) const { return translated("PostKeeping", "The download was cancelled"); }
    std::string operator()(const download::Downloaded&) const { return ""; }
};

}  // namespace

PostKept keepPost(const std::string& programFolder, const std::string& forumId,
                  const std::string& uhash, const std::vector<std::string>& gateways,
                  const TMyRec& post, bool membershipConfirmed, TransferControl* control) {
    const PostDownload request{programFolder, forumId, uhash, post.cid, post.title, gateways,
                               membershipConfirmed};
    const DownloadCheck check = checkDownload(request);
    // Any check result other than Ready means the entry cannot be fetched, so nothing is
    // downloaded or deleted.
    const auto* ready = std::get_if<download::Ready>(&check);
    if (!ready) return {false, 0, translated("PostKeeping", "The index names no valid content id for this "
                                                            "post")};

    // The unsealing keeps an existing file when the document is not in the archive, so a
    // leftover of an interrupted run must not be there to be mistaken for this one's.
    download::Ready scratch = *ready;
    // For example downloaded/<cid>.rtf is written as downloaded/<cid>.rtf.part, so the final place
    // only ever receives a complete post.
    scratch.localPath = ready->localPath + kPartSuffix;
    deleteFile(scratch.localPath);

    DownloadOutcome outcome;
    try {
        outcome = downloadPost(request, scratch, {}, control);
    } catch (const std::exception& e) {
        // What escapes the download is the unsealed post's write.
        deleteFile(scratch.localPath);
        return {false, 0, e.what(), true};
    }
    // A NotUnsealed outcome names its own temporary file, which is deleted as well as the scratch
    // file.
    if (const auto* kept = std::get_if<download::NotUnsealed>(&outcome)) deleteFile(kept->tempPath);
    if (!std::holds_alternative<download::Downloaded>(outcome)) {
        deleteFile(scratch.localPath);
        // Of the failed outcomes only TempNotWritten counts as a local write failure.
        return {false, 0, std::visit(ReasonOf{}, outcome), std::holds_alternative<download::TempNotWritten>(outcome)};
    }
    // The rename is the only step that touches the final place; if it fails, the scratch file is
    // removed and the failure counts as local.
    if (!moveFileDurably(scratch.localPath, ready->localPath).ok()) {
        deleteFile(scratch.localPath);
        return {false, 0, translated("PostKeeping", "The post could not be moved into the downloaded folder"), true};
    }
    // The size is read from the final place after the move.
    return {true, fileSize(ready->localPath), ""};
}

}  // namespace corvada
