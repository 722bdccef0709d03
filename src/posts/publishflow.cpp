#include "posts/publishflow.h"

#include "net/transfercontrol.h"
#include "net/transport.h"
#include "net/requesturl.h"
#include "posts/datetext.h"
#include "posts/forumindex.h"
#include "posts/pinningcheck.h"
#include "posts/postfiles.h"
#include "posts/postrequests.h"
#include "posts/publishedpost.h"
#include "posts/storedindex.h"
#include "protocol/endpoints.h"
#include "protocol/fields.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "platform/translation.h"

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

HttpResult registerPost(const PublishDraft& d, const std::string& passphrase,
                        const std::string& pinned, const std::string& title,
                        const std::optional<StoredIndex>& stored) {
    Registration registration;
    registration.uhash = d.uhash;
    registration.forumId = d.forumId;
    registration.pinningAnswer = pinned;
    registration.sealedTitle = sealString(passphrase, title);
    registration.n = unixTimeText();
    registration.sealedTags = sealString(passphrase, d.tags);
    registration.now = nowText();
    FieldList fields = registrationFields(registration);
    // The answer is the new index: only its posts after those index.txt holds, when it holds any.
    if (stored)
        fields.push_back(protocol::field::entry(protocol::field::kHeldIndex,
                                                protocol::heldIndexValue(stored->held)));
    // No control: once sent, the registration spends the posting cost, so it runs to its end.
    return postFormAnswer(config().serviceHost + protocol::endpoint::kRegisterPost, fields);
}

// The new index from the registration's answer, index.txt completed or replaced with it. An
// answer that should complete index.txt but cannot is followed by a request for the whole index.
std::string keepNewIndex(const PublishDraft& d, const std::string& passphrase,
                         const std::optional<StoredIndex>& stored, HttpResult answer,
                         std::vector<std::string>& failures) {
    const ForumFolder folder = ProgramFolder(d.programFolder).forum(d.forumId);
    const auto tailOf = protocol::parseIndexTailHeader(answer.header(protocol::kIndexTailHeader));
    if (stored && tailOf) {
        auto applied = *tailOf == stored->held.posts
                           ? applyIndexTail(folder, *stored, answer.body)
                           : std::nullopt;
        if (applied) {
            if (!applied->writeError.empty()) failures.push_back(applied->writeError);
            return applied->changed ? std::move(applied->index) : readFileBytes(folder.indexFile());
        }
        try {
            answer.body = postForm(config().serviceHost + protocol::endpoint::kCompiledIndex,
                                   indexRequestFields(d.uhash, passwordHashOf(passphrase),
                                                      d.forumId, nowText()));
        } catch (const Error& e) {
            failures.push_back(e.what());
            return "";
        }
        if (answer.body.empty()) return "";
    }
    if (Status s = storeWholeIndex(folder, answer.body); !s.ok()) failures.push_back(s.error());
    return std::move(answer.body);
}

// Recorded only once the service has taken the post, so a failed registration does not block
// the same content for good. The post is published either way: failures are only reported.
publish::Published recordPublication(const PublishDraft& d, const std::string& hashFile,
                                     const std::string& title, const std::string& cid,
                                     const std::string& passphrase,
                                     const std::optional<StoredIndex>& stored, HttpResult answer,
                                     std::vector<std::string> listedBefore) {
    publish::Published done{title, cid, "", std::move(listedBefore), {}};
    if (Status s = writeTextFile(hashFile, hashFileText(title, d.forumId)); !s.ok())
        done.writeFailures.push_back(s.error());
    done.index = keepNewIndex(d, passphrase, stored, std::move(answer), done.writeFailures);
    return done;
}

}  // namespace

std::string publish::ForeignCid::message() const {
    // Two whole sentences, so a translation words each as its language needs.
    if (answered.empty())
        return withValues(translated("PublishFlow", "The pinning service %1 answered with no address, which "
                                                    "is not the "
                                                    "address of the post it was sent. The post was not registered and "
                                                    "nothing was spent."),
                          {service});
    return withValues(translated("PublishFlow", "The pinning service %1 answered with the address %2, which "
                                                "is not the "
                                                "address of the post it was sent. The post was not registered and "
                                                "nothing was spent."),
                      {service, answered});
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
    const std::string indexPath = indexFilePath(d.programFolder, d.forumId);
    std::vector<std::string> listedBefore;
    if (fileExists(indexPath)) listedBefore = indexContentIds(readFileBytes(indexPath));
    const std::optional<StoredIndex> stored =
        storedIndex(ProgramFolder(d.programFolder).forum(d.forumId));
    HttpResult answer;
    try {
        answer = registerPost(d, passphrase, pinned.answer, title, stored);
    } catch (const Error& e) {
        return publish::TransportFailed{e.what()};
    }
    if (answer.body.empty()) return publish::NotRegistered{};
    return recordPublication(d, hashFile, title, answered, passphrase, stored, std::move(answer),
                             std::move(listedBefore));
}

}  // namespace corvada
