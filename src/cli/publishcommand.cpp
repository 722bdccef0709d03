#include "cli/publishcommand.h"

#include <cstdio>
#include <variant>
#include <vector>

#include "platform/machineidentity.h"
#include "posts/postfiles.h"
#include "posts/publishflow.h"
#include "posts/replytag.h"
#include "posts/tagset.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

namespace corvada::cli {
namespace {

std::vector<std::string> splitTags(const std::string& typed) {
    std::vector<std::string> tags;
    std::size_t start = 0;
    while (start <= typed.size()) {
        std::size_t comma = typed.find(',', start);
        if (comma == std::string::npos) comma = typed.size();
        std::string tag = trim(typed.substr(start, comma - start));
        if (!tag.empty()) tags.push_back(std::move(tag));
        start = comma + 1;
    }
    return tags;
}

int refused(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n", why.c_str());
    return 1;
}

// The window's texts for each way publishing can end without a post.
std::string failureText(const PublishOutcome& outcome, const std::string& forumId) {
    if (const auto* earlier = std::get_if<publish::AlreadyUploaded>(&outcome))
        return "The same content was previously uploaded:\n[" + earlier->record + "]";
    if (const auto* unreadable = std::get_if<publish::PassphraseUnreadable>(&outcome)) return unreadable->error;
    if (const auto* refusal = std::get_if<publish::Refused>(&outcome)) return refusal->message;
    if (std::holds_alternative<publish::PinningFailed>(outcome))
        return "There was an error pinning to the IPFS cloud\nPlease contact " + config().supportEmail;
    if (const auto* foreign = std::get_if<publish::ForeignCid>(&outcome)) return foreign->message();
    if (const auto* unregistered = std::get_if<publish::NotRegistered>(&outcome))
        return unregistered->message(forumId, config().supportEmail);
    if (const auto* failed = std::get_if<publish::TransportFailed>(&outcome)) return failed->message();
    return "The publication was cancelled";
}

}  // namespace

int publishCommand(const PublishArguments& a) {
    const std::string home = programFolder();
    if (!fileExists(passphraseFilePath(home, a.forumId)))
        return refused("the forum " + a.forumId + " has not been joined in " + home);
    const DraftCheck check = checkDraft(a.filePath);
    if (std::holds_alternative<publish::DraftMissing>(check)) return refused("cannot read " + a.filePath);
    if (std::holds_alternative<publish::DraftTooLarge>(check))
        return refused("Sorry, no post can be greater than " + std::to_string(kMaxPostBytes) + " bytes");

    const std::vector<std::string> tags = splitTags(a.tags);
    for (const std::string& tag : tags)
        if (isReservedTagItem(tag))
            return refused("the tag \"" + tag + "\" cannot be used: tags beginning with \"" +
                           std::string(kReplyTagPrefix) + "\" are reserved for replies");

    const PublishDraft draft{home, a.forumId, computeMachineIdentity(), a.filePath, a.title, tagText(tags)};
    const PublishOutcome outcome = publishDraft(draft);
    const auto* done = std::get_if<publish::Published>(&outcome);
    if (!done) return refused(failureText(outcome, a.forumId));
    // The post is published and paid for; a record that could not be kept is only a warning.
    for (const std::string& failure : done->writeFailures)
        std::fprintf(stderr, "corvadactl: warning: %s\n", failure.c_str());
    std::printf("%s\n", done->cid.c_str());
    return 0;
}

}  // namespace corvada::cli
