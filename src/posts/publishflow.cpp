#include "posts/publishflow.h"

#include "net/transfercontrol.h"
#include "net/transport.h"
#include "net/requesturl.h"
#include "posts/datetext.h"
#include "posts/pinningcheck.h"
#include "posts/postfiles.h"
#include "posts/postrequests.h"
#include "posts/publishedpost.h"
#include "protocol/endpoints.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

void startStep(TransferControl* control, const char* step, bool stoppable = true) {
    if (control) control->setStep(step, stoppable);
}

// The permit spends nothing (only a pinning token is issued), so a cancel after it is free.
std::string askPermit(const PublishDraft& d, const std::string& ph, TransferControl* control) {
    startStep(control, publish::kPermitStep);
    const std::string n = unixTimeText();
    return trim(postForm(config().serviceHost + protocol::endpoint::kPostingPermit,
                         permitRequestFields(d.uhash, d.forumId, n, ph), control));
}

struct Pinned {
    std::string answer;
    std::string service;  // as the member reads it
};

std::string serviceName(const PinningTarget& target) {
    std::string peer;
    try {
        peer = " (" + parseRequestUrl(target.url).peer() + ")";
    } catch (const Error&) {
        // The upload has already reached it, so this cannot fail; the name alone will do.
    }
    return (target.pinata ? "Pinata" : "Infura") + peer;
}

Pinned pin(const std::string& permit, const std::string& sealedPath,
           const std::function<void(publish::Step)>& onStep, TransferControl* control) {
    const PinningTarget target = choosePinning(permit, config().pinataApi, config().infuraApi);
    if (onStep) onStep(publish::Step::Uploading);
    startStep(control, publish::kUploadingStep);
    std::string pinned =
        trim(uploadFile(target.url, target.headers, {}, "file", sealedPath, control));
    if (onStep) onStep(publish::Step::Uploaded);
    return {std::move(pinned), serviceName(target)};
}

std::string registerPost(const PublishDraft& d, const std::string& passphrase,
                         const std::string& pinned, const std::string& title) {
    Registration registration;
    registration.uhash = d.uhash;
    registration.forumId = d.forumId;
    registration.pinningAnswer = pinned;
    registration.sealedTitle = sealString(passphrase, title);
    registration.n = unixTimeText();
    registration.sealedTags = sealString(passphrase, d.tags);
    registration.now = nowText();
    // No control: once sent, the registration spends the posting cost, so it runs to its end.
    return postForm(config().serviceHost + protocol::endpoint::kRegisterPost,
                    registrationFields(registration));
}

// Recorded only once the service has taken the post, so a failed registration does not block
// the same content for good. The post is published either way: failures are only reported.
publish::Published recordPublication(const PublishDraft& d, const std::string& hashFile,
                                     const std::string& title, const std::string& cid,
                                     const std::string& index) {
    publish::Published done{title, cid, index, {}, {}};
    if (Status s = writeTextFile(hashFile, hashFileText(title, d.forumId)); !s.ok())
        done.writeFailures.push_back(s.error());
    const std::string indexPath = indexFilePath(d.programFolder, d.forumId);
    if (fileExists(indexPath)) done.listedBefore = indexContentIds(readFileBytes(indexPath));
    if (Status s = writeTextFile(indexPath, index); !s.ok()) done.writeFailures.push_back(s.error());
    return done;
}

}  // namespace

std::string publish::ForeignCid::message() const {
    const std::string named = answered.empty() ? "no address" : "the address " + answered;
    return "The pinning service " + service + " answered with " + named +
           ", which is not the address of the post it was sent. The post was not registered and "
           "nothing was spent.";
}

DraftCheck checkDraft(const std::string& draft) {
    if (!fileExists(draft)) return publish::DraftMissing{};
    if (fileSize(draft) > kMaxPostBytes) return publish::DraftTooLarge{};
    return publish::Ready{};
}

PublishOutcome publishDraft(const PublishDraft& d,
                            const std::function<void(publish::Step)>& onStep,
                            TransferControl* control) {
    const std::string& draft = d.draftPath;
    const std::string hashFile = hashFilePath(d.programFolder, md5FileHex(draft));
    if (fileExists(hashFile)) return publish::AlreadyUploaded{readTextFile(hashFile)};

    // Nothing is published that was not sealed with the forum's own passphrase.
    const auto unsealed = readSealedText(passphraseFilePath(d.programFolder, d.forumId));
    if (!unsealed.ok()) return publish::PassphraseUnreadable{unsealed.error()};
    const std::string& passphrase = unsealed.value();

    // The sealed copy goes on every way out, refusals, errors and cancels included.
    startStep(control, publish::kSealingStep);
    ScratchFile sealed(makeTempFile("pub"));
    sealed.remove();
    sealOrUnseal("-e", draft, sealed.path(), passphrase);

    Pinned pinned;
    try {
        const std::string permit = askPermit(d, passwordHashOf(passphrase), control);
        const std::string refusal = permitRefusal(permit, config().supportEmail);
        if (!refusal.empty()) return publish::Refused{refusal};
        pinned = pin(permit, sealed.path(), onStep, control);
    } catch (const Error& e) {
        return publish::TransportFailed{e.what()};
    } catch (const TransferCancelled&) {
        return publish::Cancelled{};
    }
    if (pinningFailed(pinned.answer)) return publish::PinningFailed{};
    // Registering spends the posting cost on whatever address the answer names, so it must be
    // the address of the bytes that were uploaded.
    const std::string answered = pinnedCidText(pinned.answer);
    if (!isCidOfFile(answered, readFileBytes(sealed.path())))
        return publish::ForeignCid{pinned.service, answered};
    sealed.remove();
    // The last moment a cancel is free: after this the posting cost is spent.
    if (control && control->cancelled()) return publish::Cancelled{};

    startStep(control, publish::kRegisteringStep, false);
    const std::string title = trim(d.typedTitle);
    std::string index;
    try {
        index = registerPost(d, passphrase, pinned.answer, title);
    } catch (const Error& e) {
        return publish::TransportFailed{e.what()};
    }
    if (index.empty()) return publish::NotRegistered{};
    return recordPublication(d, hashFile, title, answered, index);
}

}  // namespace corvada
