// A PostgreSQL restart while the service holds pooled connections: the connections the restart
// ended are found out before a request uses them, so no request answers 500 for it.
#include <future>

#include "servicefixture.h"
#include "support/pgtestserver.h"

namespace corvada::service::test {
namespace {

class PostgresRestart : public ServiceTest {
protected:
    // Many requests at once, so that every store thread holds a connection of its own.
    std::vector<int> burst(const TestForum& forum, int round) {
        std::vector<std::future<int>> answers;
        for (int i = 0; i < 12; ++i)
            answers.push_back(std::async(std::launch::async, [&, i] {
                httplib::Result res =
                    i % 3 == 0 ? post("/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", service->mintQuibs(100)}})
                               : post("/verifyuserforum.php", {{"u", machine(2)}, {"ph", forum.phash},
                                                               {"fid", forum.id}, {"n", std::to_string(round)}});
                return res ? res->status : 0;
            }));
        std::vector<int> statuses;
        for (auto& a : answers) statuses.push_back(a.get());
        return statuses;
    }
};

TEST_F(PostgresRestart, ARestartCostsNoRequestAnError) {
    if (!testsUsePostgres()) GTEST_SKIP() << "a PostgreSQL store only";
    TestForum forum = postingForum("RestartedStore1");
    for (int status : burst(forum, 1)) ASSERT_EQ(status, 200);
    ASSERT_TRUE(PgTestServer::shared().restart()) << PgTestServer::shared().error();
    for (int round = 2; round < 4; ++round)
        for (int status : burst(forum, round)) EXPECT_EQ(status, 200) << "round " << round;
    EXPECT_EQ(join(forum, machine(4), forum.viewerCred()), md5(std::string(kTime) + defaults::kJoinSalt));
}

}  // namespace
}  // namespace corvada::service::test
