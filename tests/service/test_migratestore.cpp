// migrate-store moves a populated SQLite store into another store (PostgreSQL in the
// PostgreSQL run), and a service on the copy answers every index, description and stored
// block as the original did, then goes on from there.
#include "support/pgtestserver.h"
#include "service/posting.h"
#include "service/migratestore.h"
#include "servicefixture.h"
#include "storage/sharedsecrets.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

class MigrateStoreTest : public ServiceTest {
protected:
    void startOn(const std::string& location) {
        Options o;
        o.dbPath = location;
        o.pinningChoice = "infura";
        o.minFeeRupees = "0";
        startService(o);
    }

    // Every answer a member or a reader can get about these forums.
    std::vector<std::string> answers(const std::vector<TestForum>& forums,
                                     const std::vector<std::string>& cids) {
        std::vector<std::string> all;
        for (const auto& forum : forums) {
            for (int m = 1; m <= 4; ++m) all.push_back(index(forum, machine(m)));
            all.push_back(get("/getdescrip.php", {{"u", machine(2)}, {"fid", forum.id}})->body);
            all.push_back(get("/readDesc.php", {{"fid", forum.id}, {"n", kTime},
                                                {"m", md5(std::string(kTime) + defaults::kReadDescSalt)}})
                              ->body);
            all.push_back(std::to_string(service->memberCount(forum.id)));
        }
        for (const auto& cid : cids) all.push_back(get("/ipfs/" + cid)->body);
        return all;
    }

    corvada::test::TempDir dir;
};

TEST_F(MigrateStoreTest, CopyAnswersEveryIndexAndDescriptionIdentically) {
    const std::string source = dir.file("source.db");
    startOn(source);
    TestForum first = postingForum("MigratedForumOne", 100000, 3);
    TestForum second = createForum("MigratedForumTwo", 2500, 14, "0");
    // Texts members send are kept as bytes, whatever their encoding.
    EXPECT_EQ(join(second, machine(2), second.viewerCred()), md5(std::string(kTime) + defaults::kJoinSalt));
    std::vector<std::string> cids;
    for (int i = 0; i < 5; ++i) {
        auto pinned = addToKubo("migrated post " + std::to_string(i));
        cids.push_back(cidFromPinningAnswer(pinned->body));
        auto res = registerPost(first, machine(1 + i % 3), pinned->body,
                                "t\xe9tulo " + std::to_string(i), "tag\xff" + std::to_string(i));
        ASSERT_EQ(res->status, 200);
    }
    ASSERT_FALSE(post("/addQuibs2Forum.php", {{"fid", second.id}, {"kc", service->mintQuibs(300)}})->body.empty());
    const std::string unspent = service->mintQuibs(700);
    const long secondBalance = *service->balance(second.id);
    const auto before = answers({first, second}, cids);
    service.reset();

    const std::string target = testsUsePostgres() ? testStoreLocation() : dir.file("target.db");
    MigrationCounts n = migrateStore(source, target);
    EXPECT_EQ(n.forums, 2);
    EXPECT_EQ(n.members, 3 + 2);
    EXPECT_EQ(n.posts, 5);
    EXPECT_EQ(n.codes, 3 + 3 + 1);

    startOn(target);
    EXPECT_EQ(answers({first, second}, cids), before);
    // The copy goes on where the original stopped: codes, joins and post order.
    ASSERT_FALSE(post("/addQuibs2Forum.php", {{"fid", second.id}, {"kc", unspent}})->body.empty());
    EXPECT_EQ(service->balance(second.id), secondBalance + 700);
    auto next = registerPost(first, machine(1), addToKubo("after the move")->body, "later", "t");
    ASSERT_EQ(next->status, 200);
    EXPECT_LT(next->body.find("tulo 4\n"), next->body.find("later\n"));
    EXPECT_NE(next->body.find("later\n"), std::string::npos);
    EXPECT_EQ(index(first, machine(2)), next->body);

    // Only an empty store is filled.
    EXPECT_THROW(migrateStore(source, target), StoreError);
}

}  // namespace
}  // namespace corvada::service::test
