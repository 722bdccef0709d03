// Index answers that leave out the posts a client already holds: only when the count and the
// last held post's digest match, from the memory cache and from the store alike, and for a
// registration's answer too.
#include "protocol/indextail.h"
#include "servicefixture.h"
#include "support/pgtestserver.h"
#include "storage/sharedsecrets.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

// The offset of the line after `lines` line breaks.
std::size_t afterLines(const std::string& text, std::size_t lines) {
    std::size_t at = 0;
    for (; lines > 0; --lines) at = text.find('\n', at) + 1;
    return at;
}

// The held field of a client whose index is the first `posts` posts of full.
std::string heldOf(const std::string& full, std::size_t posts) {
    const std::size_t begin = afterLines(full, 1 + 5 * (posts - 1));
    const std::size_t end = afterLines(full, 1 + 5 * posts);
    return protocol::heldIndexValue({posts, protocol::postDigest(full.substr(begin, end - begin))});
}

std::string headerOf(const std::string& full) { return full.substr(0, afterLines(full, 1)); }

class IndexTail : public ServiceTest {
protected:
    void SetUp() override {
        Options o;
        location = testsUsePostgres() ? testStoreLocation() : dir.file("service.db");
        o.dbPath = location;
        o.pinningChoice = "infura";
        startService(o);
        forum = postingForum("TailForum12345");
        // Long titles spread the posts over several of the service's index chunks.
        for (int i = 0; i < kPosts; ++i) publish(i);
        full = index(forum, forum.creator);
    }

    httplib::Result publish(int i, const std::string& held = "") {
        EXPECT_EQ(permit(forum, machine(1 + i % 3)), "infura\n-");
        const std::string content = "post " + std::to_string(i);
        httplib::Params fields{{"u", machine(1 + i % 3)},
                               {"fid", forum.id},
                               {"pnt", addToKubo(content)->body},
                               {"title", std::string(12000, char('a' + i % 26))},
                               {"n", kTime},
                               {"tags", "t" + std::to_string(i)},
                               {"m", md5(machine(1 + i % 3) + forum.id + kTime +
                                         defaults::kRegisterSalt)}};
        if (!held.empty()) fields.emplace("held", held);
        return post("/setOnePostIndex.php", fields);
    }

    httplib::Result indexHolding(const std::string& held, const std::string& uhash = "") {
        return post("/getcompiledIndex.php", {{"u", uhash.empty() ? forum.creator : uhash},
                                              {"ph", forum.phash},
                                              {"fid", forum.id},
                                              {"held", held}});
    }

    // Asserts that the answer to held is the tail after `posts` posts of full.
    void expectTail(const httplib::Result& res, std::size_t posts, const std::string& whole) {
        ASSERT_TRUE(res);
        EXPECT_EQ(res->get_header_value("X-Corvada-Index-Tail"), std::to_string(posts));
        EXPECT_EQ(res->body, headerOf(whole) + whole.substr(afterLines(whole, 1 + 5 * posts)));
    }
    void expectWhole(const httplib::Result& res, const std::string& whole, const std::string& why) {
        ASSERT_TRUE(res);
        EXPECT_FALSE(res->has_header("X-Corvada-Index-Tail")) << why;
        EXPECT_EQ(res->body, whole) << why;
    }

    static constexpr int kPosts = 12;
    corvada::test::TempDir dir;
    std::string location;
    TestForum forum;
    std::string full;
};

TEST_F(IndexTail, AnswersOnlyThePostsAfterTheHeldOnesFromCacheAndStore) {
    ASSERT_GT(full.size(), 2 * 64 * 1024u);  // several chunks
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t held : {std::size_t(1), std::size_t(4), std::size_t(5), std::size_t(11),
                                 std::size_t(kPosts)}) {
            SCOPED_TRACE("pass " + std::to_string(pass) + ", held " + std::to_string(held));
            expectTail(indexHolding(heldOf(full, held)), held, full);
        }
        // The second pass reads the index from the store, as after a restart.
        startService(options);
    }
    EXPECT_EQ(indexHolding(heldOf(full, kPosts))->body, headerOf(full));
}

TEST_F(IndexTail, AnythingButAMatchingCountAndDigestGetsTheWholeIndex) {
    const std::string last = heldOf(full, kPosts);
    const std::string digestOf3 = heldOf(full, 3).substr(2);
    const char* const malformed[] = {"", "12", "12:", ":abc", "0:" , "x:y", "-1:00"};
    for (const char* value : malformed) expectWhole(indexHolding(value), full, value);
    const std::string mismatched[] = {
        std::to_string(kPosts) + ":" + digestOf3,          // another post's digest
        std::to_string(kPosts + 1) + last.substr(2),       // more posts than there are
        "4" + last.substr(2),                              // the digest at another place
        last.substr(0, last.size() - 1) + (last.back() == '0' ? "1" : "0"),  // one digit changed
        std::to_string(kPosts) + ":" + std::string(64, 'A'),  // not lower-case hex
    };
    for (const auto& value : mismatched) expectWhole(indexHolding(value), full, value);
    // Still nothing for someone who is not a member.
    auto stranger = indexHolding(last, machine(9));
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->body, "");
}

TEST_F(IndexTail, ABalanceChangeAloneGivesTheNewHeaderAndNothingElse) {
    ASSERT_FALSE(post("/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", service->mintQuibs(777)}})
                     ->body.empty());
    const std::string now = index(forum, forum.creator);
    EXPECT_NE(headerOf(now), headerOf(full));
    expectTail(indexHolding(heldOf(full, kPosts)), kPosts, now);
}

TEST_F(IndexTail, ARegistrationAnswersTheTailWhenAsked) {
    auto answer = publish(kPosts, heldOf(full, kPosts));
    const std::string now = index(forum, forum.creator);
    expectTail(answer, kPosts, now);
    EXPECT_GT(now.size(), full.size());

    // A digest that does not match gets the whole new index, as without the field.
    auto whole = publish(kPosts + 1, heldOf(full, 3).replace(0, 1, "9"));
    expectWhole(whole, index(forum, forum.creator), "mismatched registration");
}

}  // namespace
}  // namespace corvada::service::test
