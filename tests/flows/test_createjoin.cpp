/*
 * Tests the create and join flows against a FlowService: checkNewForum's availability outcomes,
 * createForum's local refusals and the split between creating on the service and keeping secrets
 * with keepForumSecrets, then joinForum's outcomes. The tables compare a variant's index() with a
 * number, so reordering the alternatives of AvailabilityOutcome or JoinOutcome changes which
 * numbers are expected. Tests that point serviceHost at an unreachable port rely on the
 * FlowService destructor to restore the default configuration.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;

namespace {

const std::string kForum = "FlowsForum12345";

// Every forum here is made by machine 1 with fee 100 and hideMembersBelow 14; only the program
// folder, Quib code and id vary.
NewForum newForum(const std::string& programFolder, const std::string& quibCode,
                  const std::string& id = kForum) {
    NewForum forum;
    forum.programFolder = programFolder;
    forum.uhash = machineId(1);
    forum.forumId = id;
    forum.quibCode = quibCode;
    forum.minimumFee = 100;
    forum.hideMembersBelow = 14;
    return forum;
}

const ForumDescription kDescription{"", "", "", "{\\rtf1 A forum about flows}"};

// Creates kForum through all three steps; returns the creator's program folder.
std::string createdForum(FlowService& s) {
    // Availability, creation and keeping the secrets run in that order, each checked with EXPECT,
    // leaving kForum on the service.
    const std::string home = s.newProgramFolder();
    const NewForum forum = newForum(home, s.mint());
    EXPECT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
    const CreationOutcome created = createForum(forum, kDescription);
    EXPECT_TRUE(std::holds_alternative<create::Created>(created));
    EXPECT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
    return home;
}

}  // namespace

TEST(CreateFlow, AvailabilityOutcomes) {
    FlowService s;
    const std::string home = s.newProgramFolder();
    struct Case {
        const char* name;
        NewForum forum;
        // 0 covers each local validation failure shown (short id, blank in the id, no code), 3 an
        // unknown code and 4 an available forum.
        std::size_t outcome;  // index into AvailabilityOutcome
    } cases[] = {
        {"id too short", newForum(home, s.mint(), "Short1"), 0},
        {"id with a blank", newForum(home, s.mint(), "Flows Forum 123"), 0},
        {"no Quib code", newForum(home, ""), 0},
        {"unknown Quib code", newForum(home, "QBNOSUCHCODE2345678923"), 3},
        {"fine", newForum(home, s.mint()), 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkNewForum(c.forum).index(), c.outcome) << c.name;

    Config unreachable = config();
    unreachable.serviceHost = "http://127.0.0.1:1";
    setConfig(unreachable);
    // With the service unreachable, even a made-up code yields Unreachable rather than a
    // validation outcome.
    EXPECT_TRUE(std::holds_alternative<create::Unreachable>(checkNewForum(newForum(home, "QB1"))));
}

TEST(CreateFlow, CreatesOnTheServiceAndKeepsTheSecretsHere) {
    FlowService s;
    const std::string home = s.newProgramFolder();
    const NewForum forum = newForum(home, s.mint());
    // Differing UPI ids are refused before any request, so no forum exists on the service yet.
    EXPECT_TRUE(std::holds_alternative<create::UpiMismatch>(
        createForum(forum, {"", "upi@bank", "other@bank", "{\\rtf1 x}"})));
    EXPECT_EQ(s.service->memberCount(kForum), 0) << "nothing is sent when the UPI ids differ";

    const CreationOutcome outcome = createForum(forum, kDescription);
    ASSERT_TRUE(std::holds_alternative<create::Created>(outcome));
    const auto& created = std::get<create::Created>(outcome);
    // The returned hash must be the hash of the returned passphrase.
    EXPECT_EQ(created.passwordHash, passwordHashOf(created.passphrase));
    // createForum writes nothing locally; the passphrase file appears only after keepForumSecrets.
    EXPECT_FALSE(fileExists(ProgramFolder(home).forum(kForum).passphraseFile()))
        << "secrets are kept only in the third step";
    ASSERT_TRUE(keepForumSecrets(forum, created).ok());
    EXPECT_EQ(forumPasswordHash(home, kForum).value(), created.passwordHash);
    EXPECT_TRUE(fileExists(ProgramFolder(home).forum(kForum).editorCredentials()));

    // The id is taken now, and a spent code cannot create another forum.
    EXPECT_TRUE(std::holds_alternative<create::Refused>(checkNewForum(newForum(home, s.mint()))));
    const CreationOutcome again =
        createForum(newForum(home, forum.quibCode, "AnotherForum123"), kDescription);
    EXPECT_TRUE(std::holds_alternative<create::Refused>(again));

    // Secrets that cannot be written are a failure with the system's text, not an exception.
    const NewForum homeless = newForum(home + "missing/", s.mint());
    EXPECT_FALSE(keepForumSecrets(homeless, created).ok());
}

TEST(JoinFlow, Outcomes) {
    FlowService s;
    const std::string creatorHome = createdForum(s);
    const std::string credentials =
        trim(readFileBytes(ProgramFolder(creatorHome).forum(kForum).editorCredentials()));
    const std::string member = s.newProgramFolder();
    const std::string taken = s.newProgramFolder();
    // An existing forum folder in this home makes the join stop with outcome 1.
    ASSERT_TRUE(createFolder(ProgramFolder(taken).forum(kForum).path()));
    // The TempDir is destroyed at the end of this statement, leaving a path with no folder behind
    // it.
    const std::string noForumsFolder = test::TempDir().path();  // removed again at once

    auto request = [&](const std::string& home, const std::string& id, const std::string& code,
                       const std::string& text, int machine = 7) {
        return JoinForum{home, machineId(machine), id, code, text, ""};
    };
    // Machine 8's join reaches the service before passw.txt fails to be written, so it still
    // counts as a member below; machine 9 joining again from another folder is refused with 5.
    struct Case {
        const char* name;
        JoinForum join;
        std::size_t outcome;  // index into JoinOutcome
    } cases[] = {
        {"empty id", request(member, "", s.mint(), credentials), 0},
        {"folder already there", request(taken, kForum, s.mint(), credentials), 1},
        {"id not letters and digits", request(member, "Flows-Forum", s.mint(), credentials), 2},
        {"no Quib code", request(member, kForum, "", credentials), 2},
        {"not a credential text", request(member, kForum, s.mint(), "hello"), 3},
        {"unknown Quib code", request(member, kForum, "QBNOSUCHCODE2345678923", credentials), 5},
        {"no such forum", request(member, "NoSuchForum12345", s.mint(), credentials), 5},
        {"passw.txt cannot be written", request(noForumsFolder, kForum, s.mint(), credentials, 8), 7},
        {"joined", request(member, kForum, s.mint(), credentials, 9), 8},
        {"same computer again", request(s.newProgramFolder(), kForum, s.mint(), credentials, 9), 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinForum(c.join).outcome.index(), c.outcome) << c.name;

    // The member keeps the sealed password line and so the creator's passphrase.
    EXPECT_EQ(forumPasswordHash(member, kForum).value(),
              forumPasswordHash(creatorHome, kForum).value());
    EXPECT_EQ(s.service->memberCount(kForum), 3) << "creator, the homeless member and the joined one";

    Config unreachable = config();
    unreachable.serviceHost = "http://127.0.0.1:1";
    setConfig(unreachable);
    // Even when the service cannot be reached, the result carries the unsealed credential text so
    // the field can show its two lines.
    const JoinResult failed =
        joinForum(request(s.newProgramFolder(), kForum, "QB1", credentials, 10));
    EXPECT_TRUE(std::holds_alternative<join::TransportFailed>(failed.outcome));
    ASSERT_TRUE(failed.credentialText.has_value());
    EXPECT_EQ(credentialFieldLines(*failed.credentialText).size(), 2u)
        << "the field shows the unsealed credential lines";
}
