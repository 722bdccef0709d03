#include "cli/sampleforum.h"

#include "storage/workspace.h"

#include <cstdio>

#include "forums/credentials.h"
#include "forums/forumfolder.h"
#include "forums/forumrequests.h"
#include "net/transport.h"
#include "posts/datetext.h"
#include "protocol/endpoints.h"
#include "posts/postrequests.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

// Stand-in machine identities of the sample creator and members: fixed, so a second seeding
// attempt against the same service is recognised instead of creating look-alike members.
std::string sampleIdentity(const std::string& who) { return md5Hex("corvada sample forum " + who); }

std::string rtfParagraphs(const std::vector<std::string>& paragraphs) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
                      "\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\f0\\fs22 ";
    for (const auto& p : paragraphs) rtf += p + "\\par\n";
    return rtf + "}";
}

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

std::string requireAnswer(const std::string& step, const std::string& answer,
                          const std::string& expected) {
    if (trim(answer) != expected)
        throw Error(step + " was refused by the service: " + trim(answer));
    return answer;
}

void joinSampleMember(const std::string& serviceHost, const std::string& who,
                      const std::string& roleHash, const std::string& quibCode) {
    JoinRequest join{"", kSampleForumId, quibCode, roleHash, sampleIdentity(who), unixTimeText()};
    std::string answer = postForm(serviceHost + protocol::endpoint::kJoinForum, joinFields(join));
    requireAnswer("Joining sample member " + who, answer, joinConfirmation(join.n));
}

void publishSamplePost(const SamplePost& post, const std::string& passphrase,
                       const std::string& ph) {
    const Config& c = config();
    const std::string creator = sampleIdentity("creator");
    std::string n = unixTimeText();
    std::string permit = trim(postForm(c.serviceHost + protocol::endpoint::kPostingPermit,
                                       permitRequestFields(creator, kSampleForumId, n, ph)));
    std::string refusal = permitRefusal(permit, c.supportEmail);
    if (!refusal.empty()) throw Error("Posting a sample post was refused:\n" + refusal);

    std::string sealedPath = makeTempFile("smp");
    if (sealedPath.empty()) throw Error("No scratch file for a sample post");
    std::string sealed = sealBytes(passphrase, rtfParagraphs(post.body));
    bool written = [&] {
        FILE* f = std::fopen(sealedPath.c_str(), "wb");
        if (!f) return false;
        bool ok = std::fwrite(sealed.data(), 1, sealed.size(), f) == sealed.size();
        return std::fclose(f) == 0 && ok;
    }();
    PinningTarget target = choosePinning(permit, c.pinataApi, c.infuraApi);
    std::string pinned = written ? trim(uploadFile(target.url, target.headers, {}, "file", sealedPath))
                                 : std::string();
    deleteFile(sealedPath);
    if (!written || pinningFailed(pinned)) throw Error("Pinning a sample post failed: " + pinned);

    Registration reg{creator, kSampleForumId, pinned, sealString(passphrase, post.title),
                     unixTimeText(), sealString(passphrase, post.tags), nowText()};
    std::string index =
        postForm(c.serviceHost + protocol::endpoint::kRegisterPost, registrationFields(reg));
    if (trim(index).empty()) throw Error("The service did not register a sample post");
}

}  // namespace

void seedSampleForum(const SampleForumPlan& plan) {
    const Config& c = config();
    if (plan.quibCodes.size() < 3) throw Error("Seeding the sample forum needs three Quib codes");

    std::string nonce = randomText(12);
    std::string available = directGet(
        availabilityAddress(c.serviceHost, plan.quibCodes[0], kSampleForumId, nonce), false);
    requireAnswer("Checking the sample forum id", available, availabilityConfirmation(nonce));

    std::string passphrase = randomText(16);
    std::string ph = passwordHashOf(passphrase);
    CreationRequest create{"", "", sampleDescription(), kSampleForumId, plan.quibCodes[0],
                           100, 14, ph, sampleIdentity("creator"), unixTimeText()};
    std::string created =
        postForm(c.serviceHost + protocol::endpoint::kCreateNewForum, creationFields(create));
    requireAnswer("Creating the sample forum", created, creationConfirmation(create.n));

    // The creator's folder holds the forum's secrets: private, as the client keeps its own.
    keepNewFilesPrivate();
    const ProgramFolder home(plan.creatorHome);
    createFolder(home.data());
    createFolder(home.forums());
    const ForumFolder folder = home.forum(kSampleForumId);
    createForumFolder(folder.path(), ForumFolder::kEditsName, ForumFolder::kDownloadedName);
    writeSealedText(passphrase, folder.passphraseFile());
    writeCredentialFiles(folder.path(), ph);

    std::string editorRole = editorRoleHash(ph);
    joinSampleMember(c.serviceHost, "member one", editorRole, plan.quibCodes[1]);
    joinSampleMember(c.serviceHost, "member two", editorRole, plan.quibCodes[2]);

    for (const auto& post : samplePosts()) publishSamplePost(post, passphrase, ph);

    std::string credentials = readFileBytes(folder.editorCredentials());
    if (credentials.empty() || !writeTextFile(plan.credentialsOut, credentials).ok())
        throw Error("Could not write the sample credential text to " + plan.credentialsOut);
}

}  // namespace corvada
