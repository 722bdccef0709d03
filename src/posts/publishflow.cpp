#include "posts/publishflow.h"

#include "ipfs/cid.h"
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
#include "protocol/refusals.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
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

// "host:port" of url, or "" when it does not read (a request to it fails on that already).
std::string peerOf(const std::string& url) {
    try {
        return parseRequestUrl(url).peer();
    } catch (const Error&) {
        return "";
    }
}

std::string serviceName(const PinningTarget& target) {
    const std::string peer = peerOf(target.url);
    return (target.pinata ? "Pinata" : "Infura") + (peer.empty() ? "" : " (" + peer + ")");
}

std::string forumServiceText() {
    const std::string peer = peerOf(config().serviceHost);
    if (peer.empty()) return translated("PublishFlow", "the forum service");
    return withValues(translated("PublishFlow", "the forum service (%1)"), {peer});
}

Pinned pin(const std::string& permit, const std::string& sealedPath,
           const std::function<void(publish::Step)>& onStep, TransferControl* control,
           std::string& contacted) {
    const PinningTarget target = choosePinning(permit, config().pinataApi, config().infuraApi);
    contacted = withValues(translated("PublishFlow", "the pinning service %1"), {serviceName(target)});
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
    if (Status s = writePrivateFile(hashFile, hashFileText(title, d.forumId)); !s.ok())
        done.writeFailures.push_back(s.error());
    // Replies to it are told apart from others by this record.
    if (Status s = recordOwnPost(ProgramFolder(d.programFolder).forum(d.forumId), cid); !s.ok())
        done.writeFailures.push_back(s.error());
    done.index = keepNewIndex(d, passphrase, stored, std::move(answer), done.writeFailures);
    return done;
}

}  // namespace

namespace {

namespace reason = protocol::registration;

// The forum service's refusals about its IPFS node, or a fault of its own; "" for others.
std::string nodeOrServiceFault(long status, const std::string& refusal, const std::string& supportEmail) {
    if (refusal == reason::kNodeSilent || refusal == reason::kNodeFault || refusal == reason::kNodeBusy)
        return translated("PublishFlow", "The forum service could not ask its IPFS node whether the post is "
                                         "stored there: the node is down, busy or failing. The post was not "
                                         "registered and nothing was spent. Try again in a while.");
    if (refusal == reason::kNodeUnproven)
        return withValues(translated("PublishFlow", "The forum service's IPFS node gave an answer that does "
                                                    "not show it holds the post. The post was not registered "
                                                    "and nothing was spent. If this keeps happening, please "
                                                    "contact %1."),
                          {supportEmail});
    if (status >= 500)
        return withValues(translated("PublishFlow", "The forum service failed while registering the post. Try "
                                                    "again in a while; if it keeps failing, please contact %1."),
                          {supportEmail});
    return "";
}

// The refusals by the forum's state and rules, each naming the forum; "" for others.
std::string forumRefusal(const std::string& refusal, const std::string& forumId) {
    const std::pair<const char*, const char*> texts[] = {
        {reason::kDuplicate, QT_TRANSLATE_NOOP("PublishFlow", "The forum %1 already lists this post. Nothing was "
                                                              "spent.")},
        {reason::kBalanceTooLow,
         QT_TRANSLATE_NOOP("PublishFlow", "There are not enough Quibs in the forum %1 to pay for the post. The "
                                          "post was not registered and nothing was spent.")},
        {reason::kPaused, QT_TRANSLATE_NOOP("PublishFlow", "The creator of the forum %1 has paused it. The post "
                                                           "was not registered and nothing was spent.")},
        {reason::kNotMember,
         QT_TRANSLATE_NOOP("PublishFlow", "The forum service says this computer is not a member of the forum "
                                          "%1. The post was not registered and nothing was spent.")},
    };
    for (const auto& [known, text] : texts)
        if (refusal == known) return withValues(translated("PublishFlow", text), {forumId});
    return "";
}

}  // namespace

std::string publish::NotRegistered::message(const std::string& forumId, const std::string& supportEmail) const {
    // The service said nothing: an older service, or a fault before it could.
    if (refusal.empty())
        return withValues(translated("PublishFlow", "Could not get the index file for %1\nPlease contact %2"),
                          {forumId, supportEmail});
    if (std::string text = nodeOrServiceFault(status, refusal, supportEmail); !text.empty()) return text;
    if (std::string text = forumRefusal(refusal, forumId); !text.empty()) return text;
    if (refusal == reason::kUnknownContent)
        return withValues(translated("PublishFlow", "The forum service does not find the post among the pinned "
                                                    "content, so it did not register it, and nothing was spent. "
                                                    "Try again in a while; if it keeps failing, please contact "
                                                    "%1."),
                          {supportEmail});
    if (refusal.rfind(reason::kPostingRefused, 0) == 0)
        return trim(permitRefusal(refusal.substr(std::string_view(reason::kPostingRefused).size()), supportEmail));
    if (refusal == reason::kNoCid)
        return withValues(translated("PublishFlow", "The forum service could not read the post's address %1. "
                                                    "The post was not registered and nothing was spent. Please "
                                                    "contact %2."),
                          {cid, supportEmail});
    // A reason this client does not know is shown as the service wrote it.
    return withValues(translated("PublishFlow", "The forum service did not register the post (%1). Nothing "
                                                "was spent. Please contact %2."),
                      {refusal, supportEmail});
}

std::string publish::TransportFailed::message() const {
    return withValues(translated("PublishFlow", "The exchange with %1 failed: %2"), {service, error});
}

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
    long long size = fileSize(draft);
    // A sealed draft is measured by what it holds, not by its seal.
    if (size > kMaxPostBytes && size <= kMaxPostBytes + static_cast<long long>(kPrivateFileOverhead) &&
        isPrivateSealed(readFileBytes(draft)))
        size -= static_cast<long long>(kPrivateFileOverhead);
    if (size > kMaxPostBytes) return publish::DraftTooLarge{};
    return publish::Ready{};
}

PublishOutcome publishDraft(const PublishDraft& d,
                            const std::function<void(publish::Step)>& onStep,
                            TransferControl* control) {
    // A draft is a private file: it is read (opened) once, and named by its own bytes.
    bool draftRead = false;
    const std::string draft = readPrivateFile(d.draftPath, &draftRead);
    if (!draftRead) return publish::PassphraseUnreadable{privateReadError(d.draftPath)};
    const std::string hashFile = hashFilePath(d.programFolder, md5Hex(draft));
    if (fileExists(hashFile)) return publish::AlreadyUploaded{readPrivateTextFile(hashFile)};

    // Nothing is published that was not sealed with the forum's own passphrase.
    const auto unsealed = readSealedText(passphraseFilePath(d.programFolder, d.forumId));
    if (!unsealed.ok()) return publish::PassphraseUnreadable{unsealed.error()};
    const std::string& passphrase = unsealed.value();

    // The sealed copy goes on every way out, refusals, errors and cancels included.
    startStep(control, publish::kSealingStep);
    ScratchFile sealed(makeTempFile("pub"));
    sealed.remove();
    sealBytesToFile(passphrase, draft, sealed.path());

    Pinned pinned;
    std::string contacted = forumServiceText();
    try {
        const std::string permit = askPermit(d, passwordHashOf(passphrase), control);
        const std::string refusal = permitRefusal(permit, config().supportEmail);
        if (!refusal.empty()) return publish::Refused{refusal};
        pinned = pin(permit, sealed.path(), onStep, control, contacted);
    } catch (const Error& e) {
        return publish::TransportFailed{contacted, e.what()};
    } catch (const TransferCancelled&) {
        return publish::Cancelled{};
    }
    if (pinningFailed(pinned.answer)) return publish::PinningFailed{};
    // Registering spends the posting cost on whatever address the answer names, so it must be
    // the address of the bytes that were uploaded.
    const std::string answered = pinnedCidText(pinned.answer);
    if (!isCidOfFile(answered, readFileBytes(sealed.path())))
        return publish::ForeignCid{pinned.service, answered};
    // The address as this client writes it, whatever base the pinning service chose: the
    // index lists it so, and a service that reads only that form takes it.
    const std::string cid = ipfs::parseCid(answered)->text();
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
        answer = registerPost(d, passphrase, withCidText(pinned.answer, answered, cid), title, stored);
    } catch (const Error& e) {
        return publish::TransportFailed{forumServiceText(), e.what()};
    }
    if (answer.body.empty())
        return publish::NotRegistered{answer.status, answer.header(protocol::registration::kRefusalHeader), cid};
    return recordPublication(d, hashFile, title, cid, passphrase, stored, std::move(answer),
                             std::move(listedBefore));
}

}  // namespace corvada
