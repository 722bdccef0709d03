// The index held in memory always equals the index built afresh from the store: after posts,
// top-ups and joins, and while many members register posts at once.
#include <atomic>
#include <latch>
#include <thread>

#include "support/pgtestserver.h"
#include "service/storeengines.h"
#include "servicefixture.h"
#include "storage/sharedsecrets.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

class IndexCacheTest : public ServiceTest {
protected:
    void SetUp() override {
        Options o;
        location = testsUsePostgres() ? testStoreLocation() : dir.file("service.db");
        o.dbPath = location;
        o.pinningChoice = "infura";
        startService(o);
    }

    // The index compiled straight from the store, by a connection of its own that shares
    // nothing with the service.
    std::string rebuilt(const std::string& forumId) {
        auto store = openStore(location);
        std::string text;
        store->read([&](Connection& db) {
            auto forum = db.prepare("SELECT balance FROM forums WHERE id = ?");
            forum.bind(1, forumId);
            if (forum.step()) text = std::to_string(forum.integer(0)) + ",0\n";
            auto posts = db.prepare(
                "SELECT author, tags, title, cid, posted_at FROM posts WHERE forum_id = ? "
                "ORDER BY seq");
            posts.bind(1, forumId);
            while (posts.step()) {
                for (int i = 0; i < 4; ++i) text += posts.text(i) + "\n";
                text += std::to_string(posts.integer(4)) + "\n";
            }
        });
        return text;
    }

    std::string publish(const TestForum& forum, int author, const std::string& content) {
        EXPECT_EQ(permit(forum, machine(author)), "infura\n-");
        auto res = registerPost(forum, machine(author), addToKubo(content)->body,
                                "title " + content, "tags " + content);
        return res ? res->body : "(no answer)";
    }

    corvada::test::TempDir dir;
    std::string location;
};

TEST_F(IndexCacheTest, FollowsPostsTopUpsAndJoins) {
    TestForum forum = postingForum("CachedForum1234");
    EXPECT_EQ(index(forum, forum.creator), rebuilt(forum.id));
    std::string answer = publish(forum, 2, "first post");
    EXPECT_EQ(answer, rebuilt(forum.id));
    EXPECT_EQ(index(forum, forum.creator), answer);

    auto topUp = post("/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", service->mintQuibs(777)}});
    ASSERT_FALSE(topUp->body.empty());
    EXPECT_EQ(index(forum, forum.creator), rebuilt(forum.id));

    // A new member can read at once; a stranger still cannot.
    EXPECT_EQ(index(forum, machine(4)), "");
    join(forum, machine(4), forum.viewerCred());
    EXPECT_EQ(index(forum, machine(4)), rebuilt(forum.id));
    EXPECT_EQ(index(forum, machine(5)), "");
    answer = publish(forum, 3, "second post");
    EXPECT_EQ(answer, rebuilt(forum.id));
    EXPECT_EQ(index(forum, machine(4)), rebuilt(forum.id));
}

// Large indexes are answered from a file made from the cached entry; each change makes a new
// entry, so a file never outlives the index it holds.
TEST_F(IndexCacheTest, ALargeIndexAnsweredFromItsFileFollowsEveryPost) {
    TestForum forum = postingForum("LargeCachedForum1", 1000000);
    const std::string padding(120, 'x');
    int posts = 0;
    while (rebuilt(forum.id).size() < 80 * 1024) {
        ASSERT_FALSE(publish(forum, 2 + posts % 2, padding + std::to_string(posts)).empty());
        ++posts;
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::string expected = rebuilt(forum.id);
        EXPECT_EQ(index(forum, forum.creator), expected);
        EXPECT_EQ(index(forum, machine(2)), expected);  // the second answer from the same file
        publish(forum, 3, "after " + std::to_string(round));
    }
}

TEST_F(IndexCacheTest, StaysExactUnderConcurrentRegistrations) {
    TestForum forum = postingForum("BusyForum12345", 2000);  // room for 20 posts of 100
    ASSERT_EQ(service->balance(forum.id), 2000 + 2 * 10000);
    index(forum, forum.creator);  // cached before the rush
    constexpr int kPosters = 12, kReaders = 4;
    std::vector<std::string> pinned;
    for (int i = 0; i < kPosters; ++i) {
        ASSERT_EQ(permit(forum, machine(1 + i % 3)), "infura\n-");
        pinned.push_back(addToKubo("concurrent post " + std::to_string(i))->body);
    }
    std::latch start(kPosters + kReaders);
    std::atomic<int> postersLeft{kPosters};
    std::atomic<int> inconsistent{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPosters; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            auto res = registerPost(forum, machine(1 + i % 3), pinned[i], "t" + std::to_string(i),
                                    "g" + std::to_string(i));
            if (!res || res->body.find("\nt" + std::to_string(i) + "\n") == std::string::npos)
                ++inconsistent;
            --postersLeft;
        });
    for (int i = 0; i < kReaders; ++i)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            while (postersLeft > 0) {
                // Every snapshot pairs its balance with its number of posts.
                std::string text = index(forum, forum.creator);
                long long posts = (std::count(text.begin(), text.end(), '\n') - 1) / 5;
                std::string header = std::to_string(22000 - 100 * posts) + ",0\n";
                if (text.rfind(header, 0) != 0) ++inconsistent;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(inconsistent, 0);
    EXPECT_EQ(index(forum, forum.creator), rebuilt(forum.id));
    EXPECT_EQ(service->balance(forum.id), 22000 - 100 * kPosters);
}

}  // namespace
}  // namespace corvada::service::test
