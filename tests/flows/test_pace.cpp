// A service that trickles the forum's index is given up instead of holding the member.
#include <gtest/gtest.h>

#include <chrono>
#include <variant>

#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "net/transport.h"
#include "posts/indexflow.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"
#include "posts/postfiles.h"
#include "support/slowserver.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;

// The server announces a 100000-byte body, sends 10 bytes and then sends more only every 100 ms.
TEST(Pace, AnIndexTrickledSlowerThanTheFloorFailsAndKeepsTheStoredOne) {
    FlowService s;
    const std::string home = s.newProgramFolder();
    NewForum forum{home, machineId(1), "TrickledIndex12", s.mint(), 100, 14};
    const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 posts}"});
    ASSERT_TRUE(std::holds_alternative<create::Created>(created));
    ASSERT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
    const std::string indexPath = indexFilePath(home, "TrickledIndex12");
    // The stored index gets known text, so the check at the end can show a failed refresh leaves
    // it as it was.
    test::spit(indexPath, "the index as last refreshed");

    corvada::test::SlowServer trickler({.body = std::string(100000, 'i'),
                                        .announceLength = true,
                                        .sendBeforeStall = 10,
                                        .trickleEvery = std::chrono::milliseconds(100)});
    Config c = config();
    // Pointing serviceHost at the slow server sends the index request there, with a floor of 1000
    // bytes a second.
    c.serviceHost = trickler.url();
    c.minRate = 1000;
    c.rateGrace = 1;
    setConfig(c);
    const auto started = std::chrono::steady_clock::now();
    const RefreshOutcome outcome = fetchForumIndex(home, "TrickledIndex12", machineId(1));
    // The fetch has to give up well inside 30 seconds instead of waiting for the whole body.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    // index() in the message shows which alternative came back instead.
    ASSERT_TRUE(std::holds_alternative<refresh::TransportFailed>(outcome)) << outcome.index();
    // The error names the floor rate it fell below.
    EXPECT_NE(std::get<refresh::TransportFailed>(outcome).error.find("was slower than 1000 bytes a second."),
              std::string::npos);
    EXPECT_EQ(test::slurp(indexPath), "the index as last refreshed");
}
