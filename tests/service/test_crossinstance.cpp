// Two service instances on one PostgreSQL database behave as one service: a Quib code is spent
// once, a machine joins once, a balance never goes below zero, and an acknowledged post is in
// both instances' indexes at once, whichever instance registered it.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <thread>

#include "support/pgtestserver.h"
#include "service/pgstore.h"
#include "service/storeengines.h"
#include "servicefixture.h"
#include "together.h"
#include "storage/sharedsecrets.h"

namespace corvada::service::test {
namespace {

constexpr int kThreads = 16;

class CrossInstance : public ServiceTest {
protected:
    void SetUp() override {
        if (!testsUsePostgres()) GTEST_SKIP() << "needs a shared store: runs in test_service_postgresql";
        Options o;
        o.dbPath = location = testStoreLocation();
        o.pinningChoice = "infura";
        o.minFeeRupees = "0";
        startService(o);
        o.logRequests = false;
        otherOptions = o;
        other = std::make_unique<Service>(o);
        ASSERT_TRUE(other->start()) << other->lastError();
    }
    void TearDown() override {
        other.reset();
        ServiceTest::TearDown();
    }

    Service& instance(int i) { return i % 2 == 0 ? *service : *other; }

    httplib::Result postAt(Service& at, const std::string& path, const httplib::Params& fields) {
        httplib::Client client(at.baseUrl());
        client.set_read_timeout(60, 0);
        return client.Post(path, fields);
    }

    std::string indexAt(Service& at, const TestForum& forum, const std::string& uhash) {
        auto res = postAt(at, "/getcompiledIndex.php",
                          {{"u", uhash}, {"ph", forum.phash}, {"fid", forum.id}, {"now", "x"}});
        return res ? res->body : "(no answer)";
    }

    template <class Body>
    void together(Body body) { runTogether(kThreads, body); }

    // Whether the instance says it is alone within the given time.
    static bool becomes(bool alone, const Service& at, std::chrono::milliseconds within) {
        auto until = std::chrono::steady_clock::now() + within;
        while (at.alone() != alone && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return at.alone() == alone;
    }

    int endSessions(const char* applicationName) {
        int ended = 0;
        openStore(location)->write([&](Connection& db) {
            auto st = db.prepare(
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = ?");
            st.bind(1, std::string(applicationName));
            ended = 0;
            while (st.step()) ended += st.integer(0) != 0;
        });
        return ended;
    }

    Options otherOptions;
    std::unique_ptr<Service> other;
    std::string location;
};

TEST_F(CrossInstance, OneQuibCodeIsSpentOnceWhateverInstanceIsAsked) {
    TestForum forum = createForum("SharedTopUpForum", 100, 14, "0");
    std::string code = service->mintQuibs(5000);
    std::atomic<int> accepted{0}, refused{0};
    together([&](int i) {
        auto res = postAt(instance(i), "/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", code}});
        if (res && res->status == 200 && !res->body.empty()) ++accepted;
        if (res && res->status == 200 && res->body.empty()) ++refused;
    });
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(refused, kThreads - 1);
    EXPECT_EQ(service->balance(forum.id), 5100);
    EXPECT_EQ(other->balance(forum.id), 5100);
}

TEST_F(CrossInstance, AMachineJoinsOnceAndMembersAreNumberedWithoutGaps) {
    TestForum forum = createForum("SharedJoinForum", 100, 14, "0");
    const std::string joined = md5(std::string(kTime) + defaults::kJoinSalt);
    std::vector<std::string> codes;
    for (int i = 0; i < kThreads; ++i) codes.push_back(service->mintQuibs(1000));
    std::atomic<int> sameMachine{0}, distinct{0};
    // Half the threads join one machine with codes of their own; the others join machines of
    // their own, all at once through both instances.
    together([&](int i) {
        std::string uhash = i % 2 == 0 ? machine(50) : machine(100 + i);
        auto res = postAt(instance(i / 2), "/joinForum.php",
                          {{"e", ""}, {"fid", forum.id}, {"k", codes[i]},
                           {"cred", forum.editorCred()}, {"uhash", uhash}, {"n", kTime}});
        if (res && res->body == joined) ++(i % 2 == 0 ? sameMachine : distinct);
    });
    EXPECT_EQ(sameMachine, 1);
    EXPECT_EQ(distinct, kThreads / 2);
    const int members = 1 + 1 + kThreads / 2;
    EXPECT_EQ(other->memberCount(forum.id), members);
    // Every spent code credited once: the creation code plus one per admitted join.
    EXPECT_EQ(service->balance(forum.id), 100 + 1000 * (members - 1));
    // Members are numbered in joining order without gaps or repeats, across instances.
    std::vector<long long> numbers;
    openStore(location)->read([&](Connection& db) {
        auto st = db.prepare("SELECT number FROM members WHERE forum_id = ? ORDER BY number");
        st.bind(1, forum.id);
        while (st.step()) numbers.push_back(st.integer(0));
    });
    std::vector<long long> expected(members);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(numbers, expected);
}

TEST_F(CrossInstance, RegistrationsNeverOverdrawAndAcknowledgedPostsAreInBothIndexes) {
    TestForum forum = createForum("SharedPostsForum", 498, 0, "0");
    const std::string joined = md5(std::string(kTime) + defaults::kJoinSalt);
    ASSERT_EQ(join(forum, machine(2), forum.editorCred(), 1), joined);
    ASSERT_EQ(join(forum, machine(3), forum.editorCred(), 1), joined);
    // Both instances have the index cached before the race starts.
    ASSERT_EQ(indexAt(*service, forum, machine(1)), "500,0\n");
    ASSERT_EQ(indexAt(*other, forum, machine(1)), "500,0\n");
    std::string code = service->mintQuibs(700);
    ASSERT_FALSE(postAt(*other, "/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", code}})->body.empty());
    // Credits 498 + 1 + 1 + 700 = 1200: room for twelve posts of 100 among sixteen attempts.

    std::vector<std::string> pinned(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_EQ(permit(forum, machine(1 + i % 3)), "infura\n-");
        pinned[i] = addToKubo("shared post " + std::to_string(i))->body;
    }
    std::atomic<int> registered{0};
    std::mutex problemsMutex;
    std::vector<std::string> problems;
    together([&](int i) {
        auto res = postAt(instance(i), "/setOnePostIndex.php",
                          {{"u", machine(1 + i % 3)}, {"fid", forum.id}, {"pnt", pinned[i]},
                           {"title", "post " + std::to_string(i)}, {"n", kTime}, {"tags", "t"},
                           {"now", "x"},
                           {"m", md5(machine(1 + i % 3) + forum.id + kTime + defaults::kRegisterSalt)}});
        if (!res || res->body.empty()) return;
        ++registered;
        // Acknowledged: from now on both instances list it.
        const std::string line = "post " + std::to_string(i) + "\n";
        for (int at = 0; at < 2; ++at) {
            std::string answer = indexAt(instance(at), forum, machine(1));
            if (answer.find(line) == std::string::npos) {
                std::lock_guard lock(problemsMutex);
                problems.push_back("instance " + std::to_string(at) + " lacks " + line);
            }
        }
        if (res->body.find(line) == std::string::npos) {
            std::lock_guard lock(problemsMutex);
            problems.push_back("the registration answer lacks " + line);
        }
    });
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(registered, 12);
    EXPECT_EQ(service->balance(forum.id), 1200 - 100 * registered);
    std::string first = indexAt(*service, forum, machine(2)), second = indexAt(*other, forum, machine(3));
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1 + 5 * 12);
    EXPECT_EQ(first.rfind("0,0\n", 0), 0u);
}

TEST_F(CrossInstance, APostAcknowledgedByOneIsInTheOthersNextFetchAlsoWhenItsVersionReadsEnd) {
    TestForum forum = postingForum("SharedLatestForum");
    const std::string empty = indexAt(*other, forum, machine(2));  // cached there from now on
    ASSERT_EQ(std::count(empty.begin(), empty.end(), '\n'), 1) << empty;
    auto endVersionReads = [&] { return endSessions(kLatestReadsName); };
    // Every other round, the connection the other instance reads versions on is ended by the
    // database just before the post: the next fetch must read on a fresh one, never trust its
    // cache unchecked.
    for (int round = 0; round < 6; ++round) {
        if (round % 2 == 1) {
            ASSERT_GE(endVersionReads(), 1) << "round " << round;
        }
        const std::string title = "latest " + std::to_string(round);
        auto res = registerPost(forum, machine(1), pinAsPermitted(permit(forum, machine(1)), title),
                                title, "t");
        ASSERT_TRUE(res && res->status == 200 && !res->body.empty()) << "round " << round;
        const std::string answer = indexAt(*other, forum, machine(3));
        EXPECT_NE(answer.find(title + "\n"), std::string::npos) << "round " << round << ":\n" << answer;
        EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 1 + 5 * (round + 1));
    }
}

// An instance answers fetches from its cache alone only while no other instance serves the
// store and lets go of what it cached when it is alone again; an instance whose lock the
// database ended takes it again before it acknowledges a post.
TEST_F(CrossInstance, AnInstanceAnswersAloneOnlyWhileNoOtherServesTheStore) {
    using namespace std::chrono_literals;
    // Each sees the other once it holds its lock, before it may write.
    EXPECT_TRUE(becomes(false, *service, 1s));
    EXPECT_TRUE(becomes(false, *other, 1s));
    TestForum forum = postingForum("SharedAloneForum");
    // Registers a post at the given instance (the fixture's helpers ask `service`).
    auto registerAt = [&](std::unique_ptr<Service>& at, const std::string& title) {
        std::swap(service, at);
        auto res = registerPost(forum, machine(1),
                                pinAsPermitted(permit(forum, machine(1)), title), title, "t");
        std::swap(service, at);
        return res && res->status == 200 && !res->body.empty();
    };
    auto has = [&](Service& at, const std::string& title) {
        return indexAt(at, forum, machine(2)).find(title + "\n") != std::string::npos;
    };

    // Cached here; the other instance registers a post and stops before this one fetches again.
    EXPECT_FALSE(has(*service, "while two"));
    ASSERT_TRUE(registerAt(other, "while two"));
    other.reset();
    ASSERT_TRUE(becomes(true, *service, 3s));
    EXPECT_TRUE(has(*service, "while two"));
    ASSERT_TRUE(registerAt(service, "alone"));
    EXPECT_TRUE(has(*service, "alone"));

    other = std::make_unique<Service>(otherOptions);
    ASSERT_TRUE(other->start()) << other->lastError();
    ASSERT_TRUE(registerAt(other, "second start"));
    EXPECT_FALSE(service->alone());
    EXPECT_TRUE(has(*service, "second start"));

    for (int round = 0; round < 3; ++round) {
        ASSERT_GE(endSessions(kInstanceLockName), 1) << round;
        const std::string title = "lock taken again " + std::to_string(round);
        ASSERT_TRUE(registerAt(other, title)) << round;
        EXPECT_TRUE(has(*service, title)) << round;
    }
}

}  // namespace
}  // namespace corvada::service::test
