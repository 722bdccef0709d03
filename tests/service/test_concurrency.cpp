// Many requests at once: a Quib code is spent once, a balance never goes below zero.
#include <atomic>
#include <thread>

#include "servicefixture.h"
#include "together.h"
#include "storage/sharedsecrets.h"

namespace corvada::service::test {
namespace {

// Sixteen threads per race; the expected counts below, such as kThreads - 1 refusals, follow from
// this number.
constexpr int kThreads = 16;

class Concurrency : public ServiceTest {
protected:
    // Each body receives its thread's index, which the tests use to give threads their own
    // machines and pinned posts.
    template <class Body>
    void together(Body body) { runTogether(kThreads, body); }
};

TEST_F(Concurrency, OneQuibCodeSpentByManyRequestsCountsOnce) {
    TestForum forum = createForum("RacedTopUpForum", 100);
    std::string code = service->mintQuibs(5000);
    std::atomic<int> accepted{0}, refused{0};
    // All sixteen threads post the same code to the same forum at once.
    together([&](int) {
        auto res = post("/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", code}});
        // A non-empty body counts as accepted and an empty one as refused; a request with no
        // answer counts as neither, so the two checks together also prove that every request was
        // answered.
        if (res && !res->body.empty()) ++accepted;
        if (res && res->body.empty()) ++refused;
    });
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(refused, kThreads - 1);
    // The creation credit of 100 plus the 5000 code credited once gives 5100.
    EXPECT_EQ(service->balance(forum.id), 5100);
}

TEST_F(Concurrency, OneQuibCodeAdmitsOneOfManyJoiningMachines) {
    TestForum forum = createForum("RacedJoinForum1", 100);
    std::string code = service->mintQuibs(10000);
    // An admitted join answers with the md5 of kTime followed by the join salt.
    const std::string joined = md5(std::string(kTime) + defaults::kJoinSalt);
    std::atomic<int> accepted{0};
    together([&](int i) {
        // Every thread offers the same code from a different machine, 100 + i.
        auto res = post("/joinForum.php", {{"e", ""}, {"fid", forum.id}, {"k", code},
                                           {"cred", forum.editorCred()}, {"uhash", machine(100 + i)},
                                           {"n", kTime}});
        if (res && res->body == joined) ++accepted;
    });
    EXPECT_EQ(accepted, 1);
    // Two members: the forum's first member and the single admitted machine.
    EXPECT_EQ(service->memberCount(forum.id), 2);
    EXPECT_EQ(service->balance(forum.id), 10100);
}

TEST_F(Concurrency, ConcurrentPostsNeverOverdrawTheForum) {
    Options o;
    o.minFeeRupees = "0";
    o.postingCostQuibs = 100;
    o.pinningChoice = "infura";
    startService(o);
    // The two joins below each add 1, so 498 becomes 500.
    TestForum forum = createForum("RacedPostsForum", 498, 14, "0");
    const std::string joined = md5(std::string(kTime) + defaults::kJoinSalt);
    ASSERT_EQ(join(forum, machine(2), forum.editorCred(), 1), joined);
    ASSERT_EQ(join(forum, machine(3), forum.editorCred(), 1), joined);
    ASSERT_EQ(service->balance(forum.id), 500);  // room for exactly five posts

    // Every thread holds a permit (all issued while the balance was 500) and a pinned post.
    std::vector<std::string> pinned(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        // Machines 1, 2 and 3 take turns, so each holds five or six of the sixteen permits.
        ASSERT_EQ(permit(forum, machine(1 + i % 3)), "infura\n-");
        pinned[i] = addToKubo("post number " + std::to_string(i))->body;
    }
    std::atomic<int> registered{0};
    together([&](int i) {
        auto res = registerPost(forum, machine(1 + i % 3), pinned[i], "!~!~!t", "!~!~!g");
        if (res && !res->body.empty()) ++registered;
    });
    // 500 / 100 gives five registrations.
    EXPECT_EQ(registered, 5);
    EXPECT_EQ(service->balance(forum.id), 0);
    std::string finalIndex = index(forum, machine(1));
    // One header line plus five lines per post: 1 + 5 * 5 = 26.
    EXPECT_EQ(std::count(finalIndex.begin(), finalIndex.end(), '\n'), 1 + 5 * 5);
    // The index begins with the remaining balance, here 0.
    EXPECT_EQ(finalIndex.rfind("0,0\n", 0), 0u);
}

}  // namespace
}  // namespace corvada::service::test
