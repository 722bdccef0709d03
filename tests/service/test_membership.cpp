// Creating forums, joining them, descriptions and Quib top-ups.
#include "servicefixture.h"
#include "storage/sharedsecrets.h"

namespace corvada::service::test {
namespace {

// The reply expected for a successful join whose nonce n is kTime: the MD5 of that nonce followed
// by the join salt.
const std::string kJoined = md5(std::string(kTime) + defaults::kJoinSalt);

class Membership : public ServiceTest {};

TEST_F(Membership, CheckNewForumConfirmsOnlyFreeIdsWithUsableCodes) {
    createForum("TakenForumId1");
    std::string code = service->mintQuibs(5000);
    // An empty expected reply means success, which is the MD5 of the nonce t plus the availability
    // salt. The taken check ignores case, so "takenforumid1" is refused. The length limit is
    // inclusive at 12 and fails at 26. The nonce contains '!', '+', '&' and a space so that it
    // survives query encoding unchanged.
    struct Case {
        std::string id, code, expected;
    } cases[] = {
        {"FreeForumId12", code, md5("nonce!+& ~12" + std::string(defaults::kAvailabilitySalt))},
        {"TakenForumId1", code, "This forum ID is already taken. Please choose another"},
        {"takenforumid1", code, "This forum ID is already taken. Please choose another"},
        {"FreeForumId1", code, ""},  // 12 characters: fine
        {"ShortForum1", code, "Forum ID has to be 12 to 25 letters and digits (A-Z, a-z, 0-9)"},
        {std::string(26, 'a'), code, "Forum ID has to be 12 to 25 letters and digits (A-Z, a-z, 0-9)"},
        {"Free_Forum_Id", code, "Forum ID has to be 12 to 25 letters and digits (A-Z, a-z, 0-9)"},
        {"FreeForumId12", "QBNOSUCHCODE", "This Quib Code is not valid or has already been used"},
    };
    for (const auto& c : cases) {
        auto res = get("/checkNewForum.php", {{"k", c.code}, {"f", c.id}, {"t", "nonce!+& ~12"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << c.id;  // the client counts any other status as offline
        if (c.expected.empty())
            EXPECT_EQ(res->body, md5("nonce!+& ~12" + std::string(defaults::kAvailabilitySalt)));
        else
            EXPECT_EQ(res->body, c.expected) << c.id;
    }
    // Leaving out the nonce t is a malformed request and gets 400 rather than a 200 refusal text.
    EXPECT_EQ(get("/checkNewForum.php", {{"k", code}, {"f", "FreeForumId12"}})->status, 400);
}

TEST_F(Membership, CreationSpendsTheCodeAndRegistersTheCreatorAsEditor) {
    // Creation credits the code's full amount and registers the creator's machine as the single
    // member.
    TestForum forum = createForum("CamelCaseForum", 12345);
    EXPECT_EQ(service->balance("CamelCaseForum"), 12345);
    EXPECT_EQ(service->memberCount("CamelCaseForum"), 1);
    // The balance lookup is exact, even though the availability check above ignores case.
    EXPECT_FALSE(service->balance("camelcaseforum"));  // looked up exactly

    // The creator's machine is an editor member: it gets the index and the description.
    EXPECT_EQ(index(forum, forum.creator), "12345,0\n");
    EXPECT_EQ(get("/getdescrip.php", {{"u", forum.creator}, {"fid", forum.id}})->body, description());
    // And cannot join a second time.
    EXPECT_EQ(join(forum, forum.creator, forum.editorCred()), "This computer is already a member of this forum");
}

TEST_F(Membership, CreationRefusalsChangeNothing) {
    createForum("ExistingForum1");
    std::string used = service->mintQuibs(100);
    // Spending this code on a top-up turns it into a used code for the refusal case below.
    post("/addQuibs2Forum.php", {{"fid", "ExistingForum1"}, {"kc", used}});
    std::string fresh = service->mintQuibs(700);

    // Each case starts from a complete, valid request. An entry in changes replaces that field,
    // and the value "<absent>" removes the field entirely.
    auto request = [&](std::map<std::string, std::string> changes) {
        httplib::Params p = {{"e", "a@b.c"}, {"upi", "x@upi"}, {"d", description()},
                             {"fid", "BrandNewForum1"}, {"k", fresh}, {"mf", "100"}, {"mc", "14"},
                             {"phash", md5("p")}, {"uhash", machine(1)}, {"n", kTime}};
        for (auto& [name, value] : changes) {
            p.erase(name);
            if (value != "<absent>") p.emplace(name, value);
        }
        return post("/createNewForum.php", p);
    };
    struct Case {
        std::map<std::string, std::string> changes;
        std::string expected;
    } cases[] = {
        {{{"fid", "existingforum1"}}, "This forum ID is already taken. Please choose another"},
        {{{"fid", "Short1"}}, "Forum ID has to be 12 to 25 letters and digits (A-Z, a-z, 0-9)"},
        {{{"k", used}}, "This Quib Code is not valid or has already been used"},
        {{{"mf", "99"}}, "The joining fee (mf) has to be a whole number of rupees, at least 100"},
        {{{"mc", "lots"}}, "The member count for showing ids (mc) has to be a whole number"},
        {{{"phash", "NOT-HEX"}}, "The password hash and the machine id have to be 32 hexadecimal digits"},
        {{{"d", std::string(50001, 'x')}}, "The forum description is longer than 50000 characters"},
        {{{"d", ""}}, "The forum description is missing"},
        {{{"n", "<absent>"}}, "Field \"n\" is missing"},
    };
    // Every refusal must return its text with a non-200 status, leave no forum behind and leave
    // the fresh code unspent.
    for (const auto& c : cases) {
        auto res = request(c.changes);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, c.expected);
        EXPECT_NE(res->status, 200);
    }
    EXPECT_FALSE(service->balance("BrandNewForum1"));
    // The fresh code survived every refusal and still creates the forum.
    auto ok = request({});
    // Success replies with the MD5 of the request's n plus the creation salt, and the whole 700
    // from the code becomes the balance.
    EXPECT_EQ(ok->body, md5(std::string(kTime) + defaults::kCreationSalt));
    EXPECT_EQ(service->balance("BrandNewForum1"), 700);
}

TEST_F(Membership, JoiningAsEditorOrViewerNeedsCredentialsAndTheFee) {
    // A fee of "150" rupees is 15000 Quibs, 100 Quibs per rupee, as the refusal text below states.
    TestForum forum = createForum("JoinableForum1", 100, 14, "150");  // fee 15000 Quibs
    EXPECT_EQ(join(forum, machine(2), forum.editorCred(), 15000), kJoined);
    EXPECT_EQ(join(forum, machine(3), forum.viewerCred(), 20000), kJoined);
    EXPECT_EQ(service->memberCount(forum.id), 3);
    // A code worth more than the fee is credited in full: 100 + 15000 + 20000 = 35100.
    EXPECT_EQ(service->balance(forum.id), 100 + 15000 + 20000);

    EXPECT_EQ(join(forum, machine(4), md5("wrong")), "These credentials are not valid for this forum");
    EXPECT_EQ(join(forum, machine(4), forum.editorCred(), 14999),
              "This Quib Code holds 14999 Quibs, but joining this forum costs 15000 Quibs (150 rupees)");
    EXPECT_EQ(join(forum, machine(2), forum.viewerCred(), 15000),
              "This computer is already a member of this forum");
    TestForum missing{"NoSuchForumHere", md5("x"), machine(1)};
    EXPECT_EQ(join(missing, machine(4), missing.editorCred()), "There is no forum with this ID");
    // None of the refused joins adds a member or changes the balance.
    EXPECT_EQ(service->memberCount(forum.id), 3);
    EXPECT_EQ(service->balance(forum.id), 35100);

    // A code refused for a join is not spent.
    std::string code = service->mintQuibs(15000);
    auto refused = post("/joinForum.php", {{"e", ""}, {"fid", forum.id}, {"k", code},
                                           {"cred", md5("wrong")}, {"uhash", machine(5)}, {"n", kTime}});
    EXPECT_EQ(refused->body, "These credentials are not valid for this forum");
    // The e field may carry spaces, and the reply is keyed to this request's n, here "42", not to
    // kTime.
    auto accepted = post("/joinForum.php", {{"e", " me@x "}, {"fid", forum.id}, {"k", code},
                                            {"cred", forum.viewerCred()}, {"uhash", machine(5)}, {"n", "42"}});
    EXPECT_EQ(accepted->body, md5("42" + std::string(defaults::kJoinSalt)));
}

TEST_F(Membership, DescriptionsForMembersAndForSignedRequests) {
    TestForum forum = createForum("DescribedForum1");
    // A machine that is not a member, or a forum that does not exist, gets an empty body instead
    // of an error.
    EXPECT_EQ(get("/getdescrip.php", {{"u", machine(9)}, {"fid", forum.id}})->body, "");
    EXPECT_EQ(get("/getdescrip.php", {{"u", forum.creator}, {"fid", "UnknownForum12"}})->body, "");

    // The signature m is the MD5 of n plus the read-description salt, so changing n to 1235 while
    // keeping the same m gets an empty body.
    std::string m = md5("1234" + std::string(defaults::kReadDescSalt));
    auto signed_ = get("/readDesc.php", {{"fid", forum.id}, {"n", "1234"}, {"m", m}});
    EXPECT_EQ(signed_->status, 200);
    EXPECT_EQ(signed_->body, description());
    EXPECT_EQ(get("/readDesc.php", {{"fid", forum.id}, {"n", "1235"}, {"m", m}})->body, "");
    EXPECT_EQ(get("/readDesc.php", {{"fid", "UnknownForum12"}, {"n", "1234"}, {"m", m}})->body, "");
}

TEST_F(Membership, TopUpCreditsAValidCodeOnce) {
    TestForum forum = createForum("TopUpForum1234", 500);
    std::string code = service->mintQuibs(2500);
    auto first = post("/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", code}});
    // 500 from creation plus 2500 gives the balance of 3000 shown in the reply.
    EXPECT_EQ(first->body, "2500 Quibs were added to the forum TopUpForum1234.\nCurrent balance: 3000 Quibs");
    for (const auto& [fid, kc] : std::vector<std::pair<std::string, std::string>>{
             {forum.id, code}, {forum.id, ""}, {forum.id, "QBNOSUCHCODE"}, {"UnknownForum12", service->mintQuibs(5)}}) {
        auto res = post("/addQuibs2Forum.php", {{"fid", fid}, {"kc", kc}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "") << fid << " " << kc;
        EXPECT_FALSE(res->get_header_value("X-Corvada-Refusal").empty());
    }
    EXPECT_EQ(service->balance(forum.id), 3000);
}

TEST_F(Membership, SetupFeeIsPaidBeforeTheBalanceGrows) {
    Options o;
    o.setupFeeQuibs = 10000;
    startService(o);
    TestForum forum = createForum("SetupFeeForum1", 4000);
    // Out of a setup fee of 10000, the 4000 from creation all goes to the fee, so the balance
    // stays at 0 with 6000 still due.
    EXPECT_EQ(service->balance(forum.id), 0);
    auto res = post("/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", service->mintQuibs(5000)}});
    // Of the 5000 added, all goes to the fee, leaving 1000 due and still nothing in the balance.
    EXPECT_EQ(res->body, "5000 Quibs were added to the forum SetupFeeForum1.\nCurrent balance: 0 Quibs\n"
                         "Setup amount still due: 1000 Quibs");
    EXPECT_EQ(join(forum, machine(2), forum.editorCred(), 10000), kJoined);
    // A 10000 join fee first clears the last 1000 of the setup fee, and the remaining 9000 becomes
    // the balance.
    EXPECT_EQ(service->balance(forum.id), 9000);
}

}  // namespace
}  // namespace corvada::service::test
