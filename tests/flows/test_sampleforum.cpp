/*
 * Seeds the sample forum from one program folder with three minted codes, then checks that the
 * service counts three members and that the creator's index lists three posts. A fresh folder then
 * joins using the credentials the seeding wrote out. A second seeding, with the same fixed forum
 * id, must throw.
 */
#include <gtest/gtest.h>

#include "cli/sampleforum.h"
#include "flows/flowservice.h"
#include "forums/joinflow.h"
#include "posts/forumindex.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "storage/error.h"
#include "storage/textfile.h"

using namespace corvada;

// corvadactl seeds the sample forum through the same flows as the window.
TEST(SampleForum, SeedsThroughTheFlowsAndCanBeJoinedWithItsCredentials) {
    test::FlowService s;
    const std::string creator = s.newProgramFolder();
    test::TempDir out;
    const SampleForumPlan plan{creator, out.file("credentials.txt"), {s.mint(), s.mint(), s.mint()}};
    seedSampleForum(plan);
    EXPECT_EQ(s.service->memberCount(kSampleForumId), 3);
    EXPECT_EQ(indexContentIds(readFileBytes(indexFilePath(creator, kSampleForumId))).size(), 3u);

    const std::string newcomer = s.newProgramFolder();
    // The written credentials are trimmed of surrounding blanks before they are offered to the
    // join.
    const JoinResult joined = joinForum({newcomer, test::machineId(42), kSampleForumId, s.mint(),
                                         trim(readFileBytes(plan.credentialsOut)), ""});
    EXPECT_TRUE(std::holds_alternative<join::Joined>(joined.outcome));

    // A second seeding finds the id taken and says so.
    const SampleForumPlan again{s.newProgramFolder(), out.file("again.txt"),
                                {s.mint(), s.mint(), s.mint()}};
    EXPECT_THROW(seedSampleForum(again), Error);
}
