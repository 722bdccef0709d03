/*
 * Runs the command-line publish and reply. Checks run in order, stopping at the first refusal: the
 * forum must have been joined, the draft must be readable and within kMaxPostBytes, and no typed
 * tag may be reserved for replies; for a reply the parent CID must be well formed and listed by
 * the forum's index, and the tag line then carries the reference. The machine identity is computed
 * only once the local checks pass. publishDraft does the work; any outcome but Published becomes
 * the window's text through failureText and exit status 1. After success, write failures and a
 * seen-list save failure are only warnings, and the CID goes to stdout.
 */
#include "cli/publishcommand.h"

#include <algorithm>
#include <cstdio>
#include <variant>
#include <vector>

#include "platform/machineidentity.h"
#include "posts/indexflow.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "posts/publishflow.h"
#include "posts/replytag.h"
#include "posts/seenposts.h"
#include "posts/tagset.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

namespace corvada::cli {
namespace {

// Splits at commas and trims each piece, dropping empty ones: "a, ,b," gives pieces "a", " ", "b"
// and a final "" after the last comma, so the result is {"a", "b"}; an empty text gives no tags.
std::vector<std::string> splitTags(const std::string& typed) {
    std::vector<std::string> tags;
    std::size_t start = 0;
    // The <= lets the text after the last comma (or the whole text when there is none) be read;
    // start then passes size() and the loop ends.
    while (start <= typed.size()) {
        std::size_t comma = typed.find(',', start);
        if (comma == std::string::npos) comma = typed.size();
        std::string tag = trim(typed.substr(start, comma - start));
        if (!tag.empty()) tags.push_back(std::move(tag));
        start = comma + 1;
    }
    return tags;
}

// Prints the reason with the program's prefix and returns exit status 1, so a caller can return
// refused(...) directly.
int refused(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n", why.c_str());
    return 1;
}

// The window's texts for each way publishing can end without a post.
std::string failureText(const PublishOutcome& outcome, const std::string& forumId) {
    // Alternatives are tried one by one; anything not matched, Published included, is described as
    // a cancellation.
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

// Whether the forum's index lists the post: the stored index, else the service's (a post
// published since the last refresh).
bool listsPost(const std::string& home, const std::string& forumId, const std::string& uhash,
               const std::string& cid) {
    // Parses an index text into its content ids and searches them linearly for cid.
    const auto listed = [&](const std::string& index) {
        const std::vector<std::string> cids = indexContentIds(index);
        return std::find(cids.begin(), cids.end(), cid) != cids.end();
    };
    // The stored index is tried first, so the service is asked only when it does not list the
    // post.
    if (listed(readFileBytes(indexFilePath(home, forumId)))) return true;
    const RefreshOutcome outcome = fetchForumIndex(home, forumId, uhash);
    const auto* done = std::get_if<refresh::Refreshed>(&outcome);
    // A refresh outcome other than Refreshed counts as not listed.
    return done && listed(refreshedIndex(*done, home, forumId));
}

}  // namespace

int publishCommand(const PublishArguments& a) {
    const std::string home = programFolder();
    // The forum's passphrase file is what marks a forum as joined in this program folder.
    if (!fileExists(passphraseFilePath(home, a.forumId)))
        return refused("the forum " + a.forumId + " has not been joined in " + home);
    const DraftCheck check = checkDraft(a.filePath);
    if (std::holds_alternative<publish::DraftMissing>(check)) return refused("cannot read " + a.filePath);
    if (std::holds_alternative<publish::DraftTooLarge>(check))
        return refused("Sorry, no post can be greater than " + std::to_string(kMaxPostBytes) + " bytes");
    const std::vector<std::string> tags = splitTags(a.tags);
    // A reserved tag is refused before any network call.
    for (const std::string& tag : tags)
        if (isReservedTagItem(tag))
            return refused("the tag \"" + tag + "\" cannot be used: tags beginning with \"" +
                           std::string(kReplyTagPrefix) + "\" are reserved for replies");

    const std::string uhash = computeMachineIdentity();
    // A post of its own uses the plain tag line; a reply replaces it below.
    std::string tagLine = tagText(tags);
    if (!a.parentCid.empty()) {
        // An empty reply tag item means the text is not a CID; this is checked before the index
        // lookup, so a malformed CID never causes a fetch.
        if (replyTagItem(a.parentCid).empty())
            return refused("\"" + a.parentCid + "\" is not the address of a post (a CID of letters and digits)");
        if (!listsPost(home, a.forumId, uhash, a.parentCid))
            return refused("the forum " + a.forumId + " lists no post " + a.parentCid +
                           ": a reply answers a post of the same forum");
        tagLine = replyTagText(tags, a.parentCid);
    }
    const PublishDraft draft{home, a.forumId, uhash, a.filePath, a.title, tagLine};
    const PublishOutcome outcome = publishDraft(draft);
    const auto* done = std::get_if<publish::Published>(&outcome);
    // Every outcome other than Published ends here with exit status 1.
    if (!done) return refused(failureText(outcome, a.forumId));
    // The post is published and paid for; a record that could not be kept is only a warning.
    for (const std::string& failure : done->writeFailures)
        std::fprintf(stderr, "corvadactl: warning: %s\n", failure.c_str());
    // One's own post is never new to oneself, as when the window publishes it.
    SeenPosts seen = SeenPosts::open(ProgramFolder(home).forum(a.forumId).path());
    // Marking the CID opened and saving the list happen after publishing succeeded, so a failed
    // save still returns 0.
    seen.markOpened(done->cid);
    if (Status s = seen.save(); !s.ok()) std::fprintf(stderr, "corvadactl: warning: %s\n", s.error().c_str());
    // The CID is printed alone on its line, the only output on stdout.
    std::printf("%s\n", done->cid.c_str());
    return 0;
}

}  // namespace corvada::cli
