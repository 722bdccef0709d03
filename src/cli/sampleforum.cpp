/*
 * Seeds the sample forum on a running service through the same flows a client uses.
 * createSampleForum checks that the id is free, creates the forum and keeps its secrets in the
 * creator's program folder; two members then join with the editor role hash derived from the
 * forum's password hash, three posts are published from temporary RTF files, and the editor
 * credential text is copied out. The steps must run in this order, since the password hash and the
 * credentials come from the secrets kept at creation. Each step throws Error on any outcome but
 * success, so seeding stops at the first failure. Identities are md5 digests of fixed texts, so
 * each run uses the same creator and members.
 */
#include "cli/sampleforum.h"

#include "storage/workspace.h"

#include <cstdio>

#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "net/transport.h"
#include "posts/postfiles.h"
#include "posts/publishflow.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

// Stand-in machine identities of the sample creator and members: fixed, so a second seeding
// attempt against the same service is recognised instead of creating look-alike members.
std::string sampleIdentity(const std::string& who) { return md5Hex("corvada sample forum " + who); }

// Wraps each paragraph in the fixed RTF header, followed by "\par" and a newline, and closes the
// group: {"a", "b"} gives the header, "a\par\nb\par\n" and "}".
std::string rtfParagraphs(const std::vector<std::string>& paragraphs) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
                      "\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\f0\\fs22 ";
    for (const auto& p : paragraphs) rtf += p + "\\par\n";
    return rtf + "}";
}

// The description is an RTF document passed to createForum below.
std::string sampleDescription() {
    return rtfParagraphs({
        "{\\b\\fs32 The Zany Journal}",
        "{\\i A sample forum that comes with every local Corvada installation.}",
        "Most of what is posted here is harmless nonsense: weather reports from imaginary "
        "islands, recipes that should never be cooked and reviews of furniture that does not "
        "exist. It is here so you can see how a forum works before you create your own.",
        "Joining is free on this local installation: use one of the Quib codes printed when the "
        "service started and the credential text saved beside the program. Open the forum from "
        "the {\\b Forums} tab, switch the Notes tab to {\\b Posts} mode, double-click a post to "
        "download and read it, and write your own drafts in the external editor.",
        "You can delete this forum's folder at any time; nothing else depends on it.",
    });
}

// Body entries are RTF fragments, one paragraph each; tags are passed to PublishDraft as they
// stand, trailing comma included, not built through tagText.
struct SamplePost {
    std::string title, tags;
    std::vector<std::string> body;
};

std::vector<SamplePost> samplePosts() {
    return {
        {"Weather report from the Island of Mild Surprise", "weather,islands,",
         {"{\\b Today:} light drizzle of confetti in the morning, clearing to a polite breeze by "
          "noon.", "{\\i Tomorrow:} sunshine, with a thirty percent chance of unexpected "
          "applause. Bring an umbrella anyway; it likes the outing."}},
        {"Recipe: toast that remembers your name", "recipes,",
         {"Take one slice of bread. Introduce yourself clearly and toast until golden.",
          "Serve warm. If the toast greets you by the wrong name, it was under-toasted."}},
        {"Review: the chair that is never there", "reviews,furniture,",
         {"{\\b Comfort:} excellent, in theory. {\\b Assembly:} none required, since there is "
          "nothing to assemble.", "Four stars out of five. It loses one star for being "
          "impossible to find at dinner time."}},
    };
}

void joinSampleMember(const std::string& who, const std::string& roleHash,
                      const std::string& quibCode) {
    // The first field is left empty and the current Unix time is sent as text.
    const JoinRequest join{"", kSampleForumId, quibCode, roleHash, sampleIdentity(who),
                           unixTimeText()};
    const JoinOutcome joined = sendJoinRequest(join);
    // Refused is checked first so its trimmed answer appears in the error; any other outcome but
    // Joined is reported as no answer.
    if (const auto* refused = std::get_if<join::Refused>(&joined))
        throw Error("Joining sample member " + who + " was refused by the service: " +
                    trim(refused->answer));
    if (!std::holds_alternative<join::Joined>(joined))
        throw Error("Joining sample member " + who + " got no answer from the service");
}

// A sample post is published as any draft is: from a document file on this computer.
void publishSamplePost(const ProgramFolder& home, const SamplePost& post) {
    ScratchFile draft(makeTempFile("smp"));
    // An empty path means no temporary file could be made; the draft must exist on disk because
    // publishDraft reads from a file.
    if (draft.path().empty() || !writeTextFile(draft.path(), rtfParagraphs(post.body)).ok())
        throw Error("No scratch file for a sample post");
    // Every sample post is published under the creator's identity.
    const PublishDraft request{home.root(), kSampleForumId, sampleIdentity("creator"), draft.path(),
                               post.title, post.tags};
    const PublishOutcome outcome = publishDraft(request);
    if (const auto* refused = std::get_if<publish::Refused>(&outcome))
        throw Error("Posting a sample post was refused:\n" + refused->message);
    if (std::holds_alternative<publish::PinningFailed>(outcome))
        throw Error("Pinning a sample post failed");
    if (const auto* foreign = std::get_if<publish::ForeignCid>(&outcome)) throw Error(foreign->message());
    if (const auto* unregistered = std::get_if<publish::NotRegistered>(&outcome))
        throw Error("The service did not register a sample post: " +
                    unregistered->message(kSampleForumId, config().supportEmail));
    if (const auto* unreadable = std::get_if<publish::PassphraseUnreadable>(&outcome))
        throw Error(unreadable->error);
    if (const auto* failed = std::get_if<publish::TransportFailed>(&outcome)) throw Error(failed->message());
    // Publishing the same content again, as on a second seeding of the same folder, stops seeding
    // here.
    if (std::holds_alternative<publish::AlreadyUploaded>(outcome))
        throw Error("A sample post was already published from " + home.root());
    // The first write failure throws, so only that one is reported; an outcome matched by none of
    // the checks above makes std::get throw std::bad_variant_access.
    for (const std::string& failure : std::get<publish::Published>(outcome).writeFailures)
        throw Error("A sample post was published but not recorded: " + failure);
}

void createSampleForum(const NewForum& forum) {
    // The id's availability is checked before creation; a refusal carries the service's answer,
    // anything else but Available is a plain failure.
    const AvailabilityOutcome available = checkNewForum(forum);
    if (const auto* refused = std::get_if<create::Refused>(&available))
        throw Error("Checking the sample forum id was refused by the service: " + refused->answer);
    if (!std::holds_alternative<create::Available>(available))
        throw Error("Checking the sample forum id failed");
    // Only the description is given in the second argument; its other three fields are empty.
    const CreationOutcome created = createForum(forum, {"", "", "", sampleDescription()});
    if (const auto* refused = std::get_if<create::Refused>(&created))
        throw Error("Creating the sample forum was refused by the service: " + trim(refused->answer));
    if (const auto* failed = std::get_if<create::TransportFailed>(&created)) throw Error(failed->error);
    const auto* done = std::get_if<create::Created>(&created);
    if (!done) throw Error("Creating the sample forum got no answer from the service");
    // Secrets are kept only after the service answered Created.
    if (Status kept = keepForumSecrets(forum, *done); !kept.ok()) throw Error(kept.error());
}

}  // namespace

void seedSampleForum(const SampleForumPlan& plan) {
    // The first three codes are used; any beyond them are ignored.
    if (plan.quibCodes.size() < 3) throw Error("Seeding the sample forum needs three Quib codes");

    // The creator's folder holds the forum's secrets: private, as the client keeps its own.
    keepNewFilesPrivate();
    const ProgramFolder home(plan.creatorHome);
    for (const std::string& folder : {home.data(), home.forums(), home.hashes()})
        createFolder(folder);
    NewForum forum;
    forum.programFolder = home.root();
    forum.uhash = sampleIdentity("creator");
    forum.forumId = kSampleForumId;
    forum.quibCode = plan.quibCodes[0];
    forum.minimumFee = 100;
    forum.hideMembersBelow = 14;
    createSampleForum(forum);

    // The password hash is read from the secrets that createSampleForum kept.
    const auto ph = forumPasswordHash(home.root(), kSampleForumId);
    if (!ph.ok()) throw Error(ph.error());
    const std::string editorRole = editorRoleHash(ph.value());
    // Both members join with the same editor role hash, each spending one of the remaining Quib
    // codes.
    joinSampleMember("member one", editorRole, plan.quibCodes[1]);
    joinSampleMember("member two", editorRole, plan.quibCodes[2]);

    for (const auto& post : samplePosts()) publishSamplePost(home, post);

    const std::string credentials =
        readPrivateFile(home.forum(kSampleForumId).editorCredentials());
    // An empty credential text counts as a failure, as does a failed write.
    if (credentials.empty() || !writeTextFile(plan.credentialsOut, credentials).ok())
        throw Error("Could not write the sample credential text to " + plan.credentialsOut);
}

}  // namespace corvada
