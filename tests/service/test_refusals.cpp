// One status per endpoint: a malformed request answers 400 everywhere, and a refusal by the
// service's rules answers the status documented for its endpoint.
#include "servicefixture.h"
#include "storage/sharedsecrets.h"

namespace corvada::service::test {
namespace {

// This fixture runs the service with its default options.
class Refusals : public ServiceTest {};

TEST_F(Refusals, MalformedIsAlways400AndEachRefusalHasItsEndpointsStatus) {
    TestForum f = createForum("RefusingForum12");
    // The stranger is machine 9, which never joins. badM is a check value that matches nothing.
    const std::string stranger = machine(9), badM = md5("not the check value");
    // This is a correct check value for the stranger, so the permit and registration cases are
    // refused for membership, not for their signature.
    auto signedBy = [&](const char* salt) { return md5(stranger + f.id + kTime + salt); };
    // The stranger's post really is pinned, so registration can only be refused by the forum's
    // rules.
    const std::string pinned = addToKubo("pinned by a stranger")->body;
    // Each case pairs field sets that fail to parse or validate with well-formed fields the rules
    // refuse. Endpoints that report a refusal in their body answer 200, while creating a forum
    // under an existing id answers 409.
    struct Case {
        std::string method, path;
        httplib::Params malformed, refused;
        int refusedStatus;
    } cases[] = {
        {"GET", "/checkNewForum.php", {{"k", "QB1"}, {"f", "FreeForumId12"}},
         {{"k", "QBNOSUCHCODE"}, {"f", "FreeForumId12"}, {"t", "nonce"}}, 200},
        {"POST", "/createNewForum.php", {{"fid", "x"}},
         {{"e", ""}, {"upi", ""}, {"d", description()}, {"fid", f.id}, {"k", "QBNOSUCHCODE"},
          {"mf", "100"}, {"mc", "14"}, {"phash", f.phash}, {"uhash", stranger}, {"n", kTime}},
         409},
        {"POST", "/joinForum.php", {{"fid", f.id}},
         {{"e", ""}, {"fid", f.id}, {"k", "QBNOSUCHCODE"}, {"cred", badM}, {"uhash", stranger},
          {"n", kTime}},
         403},
        {"GET", "/getdescrip.php", {{"u", "xyz"}, {"fid", f.id}}, {{"u", stranger}, {"fid", f.id}},
         200},
        {"GET", "/readDesc.php", {{"fid", "not an id"}, {"n", "1"}, {"m", badM}},
         {{"fid", f.id}, {"n", "1"}, {"m", badM}}, 200},
        {"POST", "/addQuibs2Forum.php", {{"fid", f.id}, {"kc", ""}},
         {{"fid", f.id}, {"kc", "QBNOSUCHCODE"}}, 200},
        {"GET", "/forumControl.php", {{"fid", f.id}, {"ph", f.phash}},
         {{"fid", f.id}, {"ph", f.phash}, {"ss", badM}}, 403},
        {"POST", "/getcompiledIndex.php", {{"u", stranger}, {"ph", f.phash}, {"fid", f.id},
                                           {"now", "line\none"}},
         {{"u", stranger}, {"ph", f.phash}, {"fid", f.id}, {"now", "today"}}, 200},
        {"POST", "/verifyuserforum.php",
         {{"u", "xyz"}, {"ph", f.phash}, {"fid", f.id}, {"n", kTime}},
         {{"u", stranger}, {"ph", f.phash}, {"fid", f.id}, {"n", kTime}}, 403},
        {"POST", "/getPiPermit.php", {{"u", stranger}, {"fid", f.id}, {"n", "soon"}, {"m", badM},
                                      {"ph", f.phash}},
         {{"u", stranger}, {"fid", f.id}, {"n", kTime}, {"m", signedBy(defaults::kPermitSalt)},
          {"ph", f.phash}},
         403},
        {"POST", "/setOnePostIndex.php", {{"u", stranger}, {"fid", f.id}},
         {{"u", stranger}, {"fid", f.id}, {"pnt", pinned},
          {"title", "t"}, {"n", kTime}, {"tags", "g"}, {"now", "today"},
          {"m", signedBy(defaults::kRegisterSalt)}},
         403},
    };
    // For every endpoint, the malformed request goes first and must be 400, then the refused one
    // must carry that endpoint's own status.
    for (const auto& c : cases) {
        // Each case's own method decides between a GET with query fields and a POST with a form
        // body.
        auto send = [&](const httplib::Params& fields) {
            return c.method == "GET" ? get(c.path, fields) : post(c.path, fields);
        };
        auto malformed = send(c.malformed);
        ASSERT_TRUE(malformed) << c.path;
        EXPECT_EQ(malformed->status, 400) << c.path << ": " << malformed->body;
        auto refused = send(c.refused);
        ASSERT_TRUE(refused) << c.path;
        EXPECT_EQ(refused->status, c.refusedStatus) << c.path << ": " << refused->body;
    }
}

}  // namespace
}  // namespace corvada::service::test
