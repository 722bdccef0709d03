/*
 * Drives the publishing flow against the reference service that FlowService starts. The flow is
 * traced from the draft size check, through the refusal while a forum is short of members, to a
 * publish that is recorded and is refused when the same content comes again. It also covers an
 * unreadable passphrase file and a pinning service that answers another CID. forumWithMembers
 * builds the forum that most tests need, and draftIn fills in the rest of each request. Every test
 * starts its own FlowService and program folder, so no state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "ipfs/dagbuilder.h"
#include "net/transport.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "posts/publishflow.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "storage/config.h"
#include "support/scriptedserver.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;

namespace {

// The forum ID shared by forumWithMembers, draftIn and every test below.
const std::string kForum = "PublishForum123";

// A forum created from home by machine 1; `members` more editors join by request alone.
void forumWithMembers(FlowService& s, const std::string& home, int members) {
    NewForum forum{home, machineId(1), kForum, s.mint(), 100, 14};
    ASSERT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
    const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 posts}"});
    ASSERT_TRUE(std::holds_alternative<create::Created>(created));
    ASSERT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
    // Joining as an editor needs a role hash derived from the password hash that keepForumSecrets
    // stored under home, so this line must follow the keeping of the secrets.
    const std::string role = editorRoleHash(forumPasswordHash(home, kForum).value());
    for (int m = 0; m < members; ++m) {
        // Joiners take machine IDs 2 up to members + 1, so members = 2 gives machines 2 and 3
        // beside the creator, machine 1.
        const JoinRequest join{"", kForum, s.mint(), role, machineId(2 + m), unixTimeText()};
        ASSERT_TRUE(std::holds_alternative<join::Joined>(sendJoinRequest(join)));
    }
}

PublishDraft draftIn(const std::string& home, const std::string& path, const std::string& title) {
    // Every draft is published by the creator, machine 1, with the single tag "news,".
    return PublishDraft{home, kForum, machineId(1), path, title, "news,"};
}

}  // namespace

TEST(PublishFlow, DraftChecks) {
    test::TempDir dir;
    test::spit(dir.file("small.rtf"), "{\\rtf1 small}");
    // One byte over kMaxPostBytes must be DraftTooLarge while exactly kMaxPostBytes is Ready, so
    // the limit is inclusive.
    test::spit(dir.file("large.rtf"), std::string(kMaxPostBytes + 1, 'x'));
    test::spit(dir.file("limit.rtf"), std::string(kMaxPostBytes, 'x'));
    EXPECT_TRUE(std::holds_alternative<publish::DraftMissing>(checkDraft(dir.file("none.rtf"))));
    EXPECT_TRUE(std::holds_alternative<publish::DraftTooLarge>(checkDraft(dir.file("large.rtf"))));
    EXPECT_TRUE(std::holds_alternative<publish::Ready>(checkDraft(dir.file("limit.rtf"))));
    EXPECT_TRUE(std::holds_alternative<publish::Ready>(checkDraft(dir.file("small.rtf"))));

    // A draft sealed under the local key counts what it holds, not its seal.
    const unsigned char key[PrivateKeyVault::kKeySize] = {1};
    // writePrivateFile seals with the unlocked key, which is why the vault is unlocked before the
    // two writes.
    PrivateKeyVault::unlock(key);
    ASSERT_TRUE(writePrivateFile(dir.file("sealedlimit.rtf"), std::string(kMaxPostBytes, 'x')).ok());
    ASSERT_TRUE(writePrivateFile(dir.file("sealedlarge.rtf"), std::string(kMaxPostBytes + 1, 'x')).ok());
    PrivateKeyVault::setUnprotected();
    EXPECT_TRUE(std::holds_alternative<publish::Ready>(checkDraft(dir.file("sealedlimit.rtf"))));
    EXPECT_TRUE(std::holds_alternative<publish::DraftTooLarge>(checkDraft(dir.file("sealedlarge.rtf"))));
}

TEST(PublishFlow, RefusedUntilTheForumHasEnoughMembers) {
    FlowService s;
    const std::string home = s.newProgramFolder();
    // One joiner plus the creator makes two members, which the service refuses with "not enough
    // members"; the tests that publish use two joiners.
    forumWithMembers(s, home, 1);
    test::spit(home + "draft.rtf", "{\\rtf1 early}");
    const PublishOutcome outcome = publishDraft(draftIn(home, home + "draft.rtf", "Early"));
    ASSERT_TRUE(std::holds_alternative<publish::Refused>(outcome));
    EXPECT_NE(std::get<publish::Refused>(outcome).message.find("not enough members"),
              std::string::npos);
    EXPECT_TRUE(std::holds_alternative<publish::Refused>(
        publishDraft(draftIn(home, home + "draft.rtf", "Early"))))
        << "a refusal records nothing, so the same draft is refused again, not 'uploaded'";
}

TEST(PublishFlow, PublishesRecordsAndRefusesTheSameContentTwice) {
    FlowService s;
    const std::string home = s.newProgramFolder();
    forumWithMembers(s, home, 2);
    const std::string draft = home + "draft.rtf";
    test::spit(draft, "{\\rtf1 The first post}");
    std::vector<publish::Step> steps;
    // The title carries surrounding spaces, and the Published outcome checked below reports it
    // trimmed to "First post".
    const PublishOutcome outcome = publishDraft(draftIn(home, draft, "  First post "),
                                                [&](publish::Step step) { steps.push_back(step); });
    ASSERT_TRUE(std::holds_alternative<publish::Published>(outcome));
    const auto& done = std::get<publish::Published>(outcome);
    EXPECT_EQ(done.title, "First post");
    // listedBefore is empty because the forum index held no post before this one.
    EXPECT_TRUE(done.listedBefore.empty());
    EXPECT_TRUE(done.writeFailures.empty());
    EXPECT_EQ(steps, (std::vector<publish::Step>{publish::Step::Uploading, publish::Step::Uploaded}));
    ASSERT_EQ(indexContentIds(done.index).size(), 1u);
    // The index returned in the outcome is also what was written to the forum's local index file.
    EXPECT_EQ(readFileBytes(indexFilePath(home, kForum)), done.index);

    // What the gateway serves unseals with the forum's passphrase to the draft.
    test::TempDir dir;
    // The post is fetched through the gateway and then unsealed with the passphrase kept in the
    // forum folder.
    ASSERT_FALSE(fetchToFile(s.service->gatewayPrefix(), dir.file("post"),
                             indexContentIds(done.index)[0]).failed());
    unsealFile(readSealedText(passphraseFilePath(home, kForum)).value(), dir.file("post"),
               dir.file("post.rtf"));
    EXPECT_EQ(test::slurp(dir.file("post.rtf")), "{\\rtf1 The first post}");

    // Same bytes under a new title: duplicates are found by content, and the record still names
    // the first title.
    const PublishOutcome again = publishDraft(draftIn(home, draft, "Another title"));
    ASSERT_TRUE(std::holds_alternative<publish::AlreadyUploaded>(again));
    EXPECT_EQ(std::get<publish::AlreadyUploaded>(again).record,
              "Title: First post\nForum: " + kForum);

    test::spit(draft, "{\\rtf1 The second post}");
    // Changed content publishes again, and listedBefore then holds exactly the first post's CID.
    const PublishOutcome second = publishDraft(draftIn(home, draft, "Second post"));
    ASSERT_TRUE(std::holds_alternative<publish::Published>(second));
    EXPECT_EQ(std::get<publish::Published>(second).listedBefore, indexContentIds(done.index));
}

TEST(PublishFlow, AForumFolderWithoutItsPassphrasePublishesNothing) {
    FlowService s;
    const std::string home = s.newProgramFolder();
    forumWithMembers(s, home, 2);
    // Plain text in place of the sealed passphrase makes readSealedText fail, and the flow stops
    // before any request for a permit.
    test::spit(passphraseFilePath(home, kForum), "not sealed");
    test::spit(home + "draft.rtf", "{\\rtf1 x}");
    const PublishOutcome outcome = publishDraft(draftIn(home, home + "draft.rtf", "X"));
    ASSERT_TRUE(std::holds_alternative<publish::PassphraseUnreadable>(outcome));
    EXPECT_EQ(std::get<publish::PassphraseUnreadable>(outcome).error, kCorruptedForumFolder);
    const std::string log = s.service->requestLog();
    EXPECT_NE(log.find("createNewForum"), std::string::npos);
    EXPECT_EQ(log.find("getPiPermit"), std::string::npos) << "no permit is asked for";
}

// A pinning service that names another address than the bytes it was sent: the post is not
// registered, no Quibs are spent, nothing is recorded and the member is told which service it was.
TEST(PublishFlow, APinningServiceAnsweringAForeignCidGetsNoRegistration) {
    FlowService s;
    const std::string home = s.newProgramFolder();
    forumWithMembers(s, home, 2);
    // The balance is taken before the attempt so that the check at the end can show nothing was
    // spent.
    const long balance = s.service->balance(kForum).value();
    const std::string foreign = ipfs::fileCid("someone else's content", 0).text();
    test::ScriptedServer liar;
    // Both pinning routes answer with the foreign CID, so either API the flow uses gets the same
    // false answer.
    liar.on("/pinning/pinFileToIPFS", test::ScriptedServer::Answer{200, R"({"IpfsHash":")" + foreign + "\"}"});
    liar.on("/api/v0/add", test::ScriptedServer::Answer{200, R"({"Name":"x","Hash":")" + foreign + "\"}"});
    // Both pinning API addresses are pointed at the lying server, so the upload cannot reach an
    // honest one.
    Config c = config();
    c.pinataApi = liar.url();
    c.infuraApi = liar.url();
    setConfig(c);
    const std::string draft = home + "draft.rtf";
    test::spit(draft, "{\\rtf1 Lied about}");

    const PublishOutcome outcome = publishDraft(draftIn(home, draft, "Lied about"));
    ASSERT_TRUE(std::holds_alternative<publish::ForeignCid>(outcome)) << outcome.index();
    const auto& refused = std::get<publish::ForeignCid>(outcome);
    EXPECT_EQ(refused.answered, foreign);
    const std::string peer = liar.url().substr(std::string("http://").size());
    EXPECT_NE(refused.message().find(peer), std::string::npos) << refused.message();
    EXPECT_NE(refused.message().find("nothing was spent"), std::string::npos);
    // Exactly one request reached the liar, so the flow did not retry with the other API.
    EXPECT_EQ(liar.paths().size(), 1u) << "the upload was made";
    EXPECT_EQ(s.service->balance(kForum).value(), balance);
    EXPECT_EQ(s.service->requestLog().find("setOnePostIndex"), std::string::npos) << s.service->requestLog();
    // The duplicate record is kept under the MD5 of the draft, and its absence shows the draft was
    // never recorded.
    EXPECT_FALSE(fileExists(hashFilePath(home, md5FileHex(draft)))) << "nothing recorded";
}
