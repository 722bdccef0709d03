// The index, the membership check, posting permits, registration and the creator's control page.
#include "service/cid.h"
#include "servicefixture.h"
#include "storage/sharedsecrets.h"

namespace corvada::service::test {
namespace {

// The answer a successful join gives: the MD5 of kTime followed by the join salt. Every join that
// is expected to admit a member is compared against this one value.
const std::string kJoined = md5(std::string(kTime) + defaults::kJoinSalt);

// Every test in this fixture starts with the service fixed on Pinata-style pinning, so a granted
// permit begins "pinata\n". A test that needs other options calls startService again with its own
// Options.
class Posting : public ServiceTest {
protected:
    void SetUp() override {
        Options o;
        o.pinningChoice = "pinata";
        startService(o);
    }

    // Permit, pin and register one post; returns the registration answer.
    std::string publish(const TestForum& forum, const std::string& uhash, const std::string& bytes,
                        const std::string& title = "!~!~!sealedTitle",
                        const std::string& tags = "!~!~!sealedTags") {
        // The permit must be a Pinata one. The bytes are pinned with it and registered under the
        // given title and tags. A request with no response yields "(no answer)", so callers that
        // split the result into lines fail their size checks.
        std::string allowed = permit(forum, uhash);
        EXPECT_EQ(allowed.rfind("pinata\n", 0), 0u) << allowed;
        auto res = registerPost(forum, uhash, pinAsPermitted(allowed, bytes), title, tags);
        return res ? res->body : "(no answer)";
    }

    // The ss signature is the MD5 of the signer's hash, the forum id and the control salt.
    // Building this address with a member's hash therefore gives a different ss from the
    // creator's.
    static std::string controlAddress(const TestForum& forum, const std::string& signer) {
        return "/forumControl.php?fid=" + forum.id + "&ph=" + forum.phash +
               "&ss=" + md5(signer + forum.id + defaults::kControlSalt);
    }
    // Opens the control page signed by signer, or posts an action the way its forms do.
    httplib::Result control(const TestForum& forum, const std::string& signer,
                            const std::string& action) {
        // An empty action opens the page with GET. Any other action is posted as the single form
        // field "action".
        if (action.empty()) return get(controlAddress(forum, signer));
        return post(controlAddress(forum, signer), {{"action", action}});
    }
    // Posts an action and follows its redirect: the page that says what was done.
    std::string controlled(const TestForum& forum, const std::string& action) {
        // This is always signed by the creator. The action must answer 303 back to the control
        // address with "&done=<action>" appended, and the page fetched from there is returned for
        // the caller to search.
        auto res = control(forum, forum.creator, action);
        EXPECT_EQ(res->status, 303) << res->body;
        EXPECT_EQ(res->get_header_value("Location"),
                  controlAddress(forum, forum.creator) + "&done=" + action);
        auto page = get(res->get_header_value("Location"));
        EXPECT_EQ(page->status, 200);
        return page->body;
    }
};

// Splits an index into its lines (each line ends in "\n").
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Each pass takes the text from start up to the next line break, then moves start just past
    // that break.
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    // Start reaches the size only when the text is empty or ends in a break. "a\nb\n" gives {"a",
    // "b"} with start at 4, while "a\nb" leaves start at 2 against a size of 3 and drops the "b".
    EXPECT_EQ(start, text.size()) << "index must end with a line break";
    return out;
}

// An index is a header line "balance,offset" followed by five lines per post: author (or "--"),
// tags, title, CID and a Unix time. Here the header is the balance read before publishing, less
// the 100 that one post costs.
TEST_F(Posting, IndexListsPostsInFiveLineGroupsAndHidesAuthorsInSmallForums) {
    TestForum hidden = postingForum("HiddenAuthors1", 1000, 14);
    long before = *service->balance(hidden.id);
    std::string answer = publish(hidden, machine(2), "first post", "!~!~!T1", "!~!~!G1");
    auto l = lines(answer);
    ASSERT_EQ(l.size(), 6u) << answer;
    EXPECT_EQ(l[0], std::to_string(before - 100) + ",0");
    EXPECT_EQ(l[1], "--");
    EXPECT_EQ(l[2], "!~!~!G1");
    EXPECT_EQ(l[3], "!~!~!T1");
    EXPECT_EQ(l[4], fileCid("first post"));
    EXPECT_GT(std::stoll(l[5]), 1700000000);
    EXPECT_EQ(index(hidden, machine(3)), answer);  // every member sees the same index

    TestForum shown = postingForum("ShownAuthors12", 1000, 3);
    publish(shown, machine(3), "by the third member", " plain title ", "news,sport,");
    auto s = lines(publish(shown, machine(1), "by the creator"));
    ASSERT_EQ(s.size(), 11u);
    EXPECT_EQ(s[1], "Member3");
    // Tags come back byte for byte, trailing comma included.
    EXPECT_EQ(s[2], "news,sport,");
    EXPECT_EQ(s[3], " plain title ");  // exactly as sent
    EXPECT_EQ(s[6], "Member1");
}

// With no posts, the index is the header alone: the balance given to createForum, then the
// configured offset.
TEST_F(Posting, IndexHeaderCarriesTheConfiguredOffset) {
    Options o;
    o.indexOffset = 19800;
    startService(o);
    TestForum forum = createForum("OffsetForum123", 777);
    EXPECT_EQ(index(forum, forum.creator), "777,19800\n");
}

TEST_F(Posting, IndexAndVerificationNeedAMemberWithThePasswordHash) {
    TestForum forum = postingForum("VerifiedForum1");
    TestForum wrongHash = forum;
    wrongHash.phash = md5("another passphrase");
    // A wrong password hash and a non-member both get an empty index rather than an error text.
    EXPECT_EQ(index(wrongHash, machine(2)), "");
    EXPECT_EQ(index(forum, machine(7)), "");

    auto verify = [&](const TestForum& f, const std::string& uhash) {
        return post("/verifyuserforum.php", {{"u", uhash}, {"ph", f.phash}, {"fid", f.id}, {"n", "99"}})->body;
    };
    // A member is verified by the answer MD5(n + verify salt), here with n = "99". A wrong hash
    // and a non-member get the same sentence, so the answer does not tell which check failed.
    EXPECT_EQ(verify(forum, machine(2)), md5("99" + std::string(defaults::kVerifySalt)));
    EXPECT_EQ(verify(wrongHash, machine(2)), "This computer is not a member of that forum");
    EXPECT_EQ(verify(forum, machine(7)), "This computer is not a member of that forum");
}

// "!1! k of 3" appears while the forum has k members, k below three. "!2!" goes to a member who
// joined with the viewer credential. "!!" answers a failed membership, password-hash or
// check-value test. Codes that apply together are separated by a line break.
TEST_F(Posting, PermitRefusalCodes) {
    TestForum alone = createForum("LonelyForum123");
    EXPECT_EQ(permit(alone, alone.creator), "!1! 1 of 3");

    TestForum pair = createForum("PairForum12345");
    EXPECT_EQ(join(pair, machine(2), pair.viewerCred()), kJoined);
    EXPECT_EQ(permit(pair, machine(2)), "!1! 2 of 3\n!2!");  // combined, and never forming "!!"

    // Only "!2!" comes back here, with no "!1!", so this forum already has enough members for
    // posting.
    TestForum full = postingForum("FullForum12345");
    EXPECT_EQ(join(full, machine(4), full.viewerCred()), kJoined);
    EXPECT_EQ(permit(full, machine(4)), "!2!");
    EXPECT_EQ(permit(full, machine(9)), "!!");  // not a member
    TestForum wrongHash = full;
    wrongHash.phash = md5("guess");
    EXPECT_EQ(permit(wrongHash, machine(2)), "!!");
    // A well-formed request whose m matches nothing gets the same "!!" as a non-member.
    auto badCheck = post("/getPiPermit.php", {{"u", machine(2)}, {"fid", full.id}, {"n", kTime},
                                              {"m", md5("forged")}, {"ph", full.phash}});
    EXPECT_EQ(badCheck->body, "!!");
    // Without n, m and ph, only the start of the answer is checked.
    auto missing = post("/getPiPermit.php", {{"u", machine(2)}, {"fid", full.id}});
    EXPECT_EQ(missing->body.rfind("!!", 0), 0u);
}

// Posting costs 100 quibs and the minimum fee is 0. The two editor joins take the balance from the
// 98 given at creation to exactly 100, which is one post's cost.
TEST_F(Posting, PermitRefusedWhileTheBalanceIsBelowThePostingCost) {
    Options o;
    o.minFeeRupees = "0";
    o.postingCostQuibs = 100;
    startService(o);
    TestForum forum = createForum("PoorForum12345", 98, 14, "0");
    EXPECT_EQ(join(forum, machine(2), forum.editorCred(), 1), kJoined);
    EXPECT_EQ(join(forum, machine(3), forum.editorCred(), 1), kJoined);
    EXPECT_EQ(service->balance(forum.id), 100);
    // The default choice alternates between the two pinning services.
    std::string a = permit(forum, machine(2)), b = permit(forum, machine(2));
    EXPECT_TRUE((a.rfind("pinata\n", 0) == 0 && b == "infura\n-") ||
                (a == "infura\n-" && b.rfind("pinata\n", 0) == 0))
        << a << " / " << b;

    // Bytes added straight to the Kubo node are registered without a permit. That single post
    // spends the whole 100, after which a permit answers "!4!".
    std::string kubo = addToKubo("the only affordable post")->body;
    ASSERT_FALSE(registerPost(forum, machine(2), kubo, "!~!~!t", "!~!~!g")->body.empty());
    EXPECT_EQ(service->balance(forum.id), 0);
    EXPECT_EQ(permit(forum, machine(2)), "!4!");
    // Registration re-checks the balance: a pinned post cannot overdraw the forum.
    auto refused = registerPost(forum, machine(3), addToKubo("one too many")->body, "!~!~!t", "!~!~!g");
    EXPECT_EQ(refused->body, "");
    EXPECT_EQ(service->balance(forum.id), 0);
}

// With a 50000 setup fee due, the permit carries "!3!" beside "!4!". Adding 30000 minted quibs
// takes the total past 50000, and the Infura-style permit is then granted as "infura\n-", with "-"
// where a token would be.
TEST_F(Posting, SetupAmountDuePausesPosting) {
    Options o;
    o.setupFeeQuibs = 50000;
    o.pinningChoice = "infura";
    startService(o);
    TestForum forum = postingForum("SetupDueForum1", 100);  // 100 + 2 x 10000 < 50000
    EXPECT_EQ(permit(forum, machine(2)), "!3!\n!4!");
    post("/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", service->mintQuibs(30000)}});
    EXPECT_EQ(permit(forum, machine(2)), "infura\n-");
}

TEST_F(Posting, PinataGivesCidV0UnlessItsOptionsAskForCidV1) {
    TestForum forum = postingForum("CidVersionForum");
    // The same 300000-byte post is pinned once per case. Each case asks for a fresh permit because
    // a token can be used only once.
    const std::string post(300000, 'v');
    struct Case {
        const char* options;
        std::string cid;
    };
    const Case cases[] = {{nullptr, fileCid(post, 0)},
                          {R"({"cidVersion":1})", fileCid(post, 1)},
                          {R"({"cidVersion":0})", fileCid(post, 0)},
                          {"not json", fileCid(post, 0)}};
    for (const Case& c : cases) {
        const std::string allowed = permit(forum, machine(2));
        ASSERT_EQ(allowed.rfind("pinata\n", 0), 0u);
        httplib::MultipartFormDataItems parts{{"file", post, "post.bin", ""}};
        if (c.options) parts.push_back({"pinataOptions", c.options, "", ""});
        httplib::Client client(service->baseUrl());
        auto res = client.Post("/pinning/pinFileToIPFS",
                               httplib::Headers{{"Authorization", "Bearer " + allowed.substr(7)}}, parts);
        ASSERT_EQ(res->status, 200) << res->body;
        // Only {"cidVersion":1} yields a CIDv1. No options, cidVersion 0, and text that is not
        // JSON all yield CIDv0.
        EXPECT_NE(res->body.find("\"IpfsHash\":\"" + c.cid + "\""), std::string::npos)
            << (c.options ? c.options : "no options") << res->body;
    }
}

TEST_F(Posting, PinataTokensAreSingleUse) {
    TestForum forum = postingForum("TokenForum1234");
    std::string allowed = permit(forum, machine(2));
    ASSERT_EQ(allowed.rfind("pinata\n", 0), 0u);
    std::string token = allowed.substr(7);
    auto first = pinToPinata(token, "content");
    EXPECT_EQ(first->status, 200);
    EXPECT_NE(first->body.find("\"IpfsHash\":\"" + fileCid("content") + "\""), std::string::npos);
    EXPECT_NE(first->body.find("\"PinSize\":15"), std::string::npos);  // its one block
    EXPECT_NE(first->body.find("\"Timestamp\":\""), std::string::npos);

    // The spent token, an unknown token and an empty token are each answered 401 with a JSON
    // error.
    for (const std::string& t : {token, std::string("0123456789abcdef"), std::string()}) {
        auto again = pinToPinata(t, "other content");
        EXPECT_EQ(again->status, 401);
        EXPECT_NE(again->body.find("\"error\""), std::string::npos) << again->body;
    }
    // The refused uploads were not stored.
    EXPECT_EQ(get("/ipfs/" + fileCid("other content"))->status, 404);
}

TEST_F(Posting, ExpiredTokensAreRefused) {
    Options o;
    o.pinningChoice = "pinata";
    // A lifetime of zero seconds makes a token stale by its first use, so even the first upload is
    // refused.
    o.pinTokenLifetimeSeconds = 0;
    startService(o);
    TestForum forum = postingForum("ExpiryForum123");
    std::string allowed = permit(forum, machine(2));
    auto res = pinToPinata(allowed.substr(7), "late");
    EXPECT_EQ(res->status, 401);
}

TEST_F(Posting, RegistrationRefusalsLeaveIndexAndBalanceAlone) {
    TestForum forum = postingForum("RefusingForum1");
    EXPECT_EQ(join(forum, machine(4), forum.viewerCred()), kJoined);
    std::string pinned = pinAsPermitted(permit(forum, machine(2)), "pinned bytes");
    std::string before = index(forum, machine(2));
    long balance = *service->balance(forum.id);

    // The right fields with an m that matches nothing answer an empty body.
    auto forged = post("/setOnePostIndex.php",
                       {{"u", machine(2)}, {"fid", forum.id}, {"pnt", pinned}, {"title", "t"},
                        {"n", kTime}, {"tags", "g"}, {"m", md5("forged")}});
    EXPECT_EQ(forged->body, "");
    // This is a well-formed pinning answer naming a CID that was never pinned.
    std::string neverPinned = R"({"IpfsHash":")" + fileCid("never pinned") + R"("})";
    struct Case {
        std::string uhash, pnt, title;
    } cases[] = {
        {machine(2), neverPinned, "t"},
        {machine(2), R"({"error":"x"})", "t"},
        {machine(2), pinned, "two\nlines"},
        {machine(4), pinned, "t"},  // viewer
        {machine(9), pinned, "t"},  // not a member
    };
    // Each case differs from the good registration below in one respect: a CID never pinned, a
    // pinning error in place of a CID, a title that would add a line to its five-line index group,
    // a viewer, or a non-member. Each case must answer an empty body with a non-empty
    // X-Corvada-Refusal header.
    for (const auto& c : cases) {
        auto res = registerPost(forum, c.uhash, c.pnt, c.title, "g");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "") << c.pnt << " " << c.title;
        EXPECT_FALSE(res->get_header_value("X-Corvada-Refusal").empty());
    }
    EXPECT_EQ(index(forum, machine(2)), before);
    EXPECT_EQ(*service->balance(forum.id), balance);

    ASSERT_NE(registerPost(forum, machine(2), pinned, "t", "g")->body, "");
    EXPECT_EQ(registerPost(forum, machine(3), pinned, "t", "g")->body, "");  // same CID twice
    // Only the one accepted registration was charged, so the balance falls by exactly one cost of
    // 100.
    EXPECT_EQ(*service->balance(forum.id), balance - 100);
}

TEST_F(Posting, CreatorControlsMembershipAndPausing) {
    TestForum forum = postingForum("ControlledForum");
    // The creator's page offers both the membership and the pause buttons.
    auto page = control(forum, forum.creator, "");
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Stop membership"), std::string::npos);
    EXPECT_NE(page->body.find("Pause the forum"), std::string::npos);
    // A member knows ph but cannot sign as the creator.
    EXPECT_EQ(control(forum, machine(2), "")->status, 403);
    EXPECT_EQ(control(forum, machine(2), "pause")->status, 403);
    // The refused member requests changed nothing, and permits still pass.
    EXPECT_EQ(permit(forum, machine(2)).rfind("pinata\n", 0), 0u);

    // While membership is stopped, a join is answered with a sentence instead of kJoined.
    // Restarting restores the "Stop membership" button and lets the same machine join.
    EXPECT_NE(controlled(forum, "stop-membership").find("Membership is stopped"),
              std::string::npos);
    EXPECT_EQ(join(forum, machine(5), forum.editorCred()),
              "Membership of this forum is currently stopped by its creator");
    EXPECT_NE(controlled(forum, "restart-membership").find("Stop membership"), std::string::npos);
    EXPECT_EQ(join(forum, machine(5), forum.editorCred()), kJoined);

    // This post is pinned before the pause. Registering it afterwards is still refused, so pinning
    // ahead of a pause does not get a post in.
    std::string pinnedBeforePause = pinAsPermitted(permit(forum, machine(2)), "pinned early");
    EXPECT_NE(controlled(forum, "pause").find("Resume the forum"), std::string::npos);
    std::string paused = permit(forum, machine(2));
    EXPECT_NE(paused.find("PAUSED"), std::string::npos);
    // While paused, the permit carries the PAUSED text and none of the "!" codes.
    EXPECT_EQ(paused.find("!"), std::string::npos) << "no other code while paused";
    EXPECT_EQ(registerPost(forum, machine(2), pinnedBeforePause, "t", "g")->body, "");
    controlled(forum, "resume");
    EXPECT_EQ(permit(forum, machine(2)).rfind("pinata\n", 0), 0u);
    // A correctly signed request with an action the page does not know is answered 400.
    EXPECT_EQ(control(forum, forum.creator, "explode")->status, 400);
}

}  // namespace
}  // namespace corvada::service::test
