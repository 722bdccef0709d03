// A forum's whole life driven through the client's own transport against a running service,
// over plain HTTP and over HTTPS with the service's certificate as the trusted authority.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/pgtestserver.h"
#include "net/scopedconfig.h"
#include "net/transport.h"
#include "service/server.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/sharedsecrets.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

// Returns the text without leading and trailing NUL, space, tab, CR and LF, or "" when nothing
// else is present. The explicit length 5 is needed because a literal that begins with "\0" would
// otherwise build an empty set of characters to strip.
std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(std::string("\0 \t\r\n", 5));
    if (begin == std::string::npos) return "";
    // The length runs from the first kept character to the last one inclusive. For example,
    // "\n92\0" gives begin 1 and last 2, so the length is 2 - 1 + 1 and the result is "92".
    return text.substr(begin, text.find_last_not_of(std::string("\0 \t\r\n", 5)) - begin + 1);
}

// The description a creator typed: RTF with characters the form encoding must carry.
std::string descriptionRtf() {
    // Ampersand, equals, plus, percent, semicolon, tilde, hash and the backslash escapes all have
    // to survive form encoding unchanged. The result is deterministic, so calling it again later
    // gives the exact bytes to compare against.
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\f0 Fees: 100 rupees & "
                      "more = fun + 50% off; caf\\'e9 \\u8364? ~tilde_under #hash\\par\n";
    while (rtf.size() < 600) rtf += "Terms of this forum. ";
    // Whole sentences are appended until the text reaches 600 characters, so it may run past 600
    // by part of a sentence before the closing brace balances the opening group.
    return rtf + "}";
}

// The bool parameter selects HTTPS when true. Each test gets its own temporary folder, service,
// random passphrase and matching password hash.
class Scenario : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Options o;
        o.logRequests = false;
        // Makes a self-signed certificate valid for one day for 127.0.0.1. The IP subjectAltName
        // lets host verification pass when the client connects by address. Output from the command
        // is discarded.
        if (GetParam()) {
            std::string command =
                "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1 -keyout " + dir.file("key.pem") + " -out " +
                dir.file("cert.pem") + " >/dev/null 2>&1";
            // GTEST_SKIP here marks the test as skipped, so the body never runs without a
            // certificate.
            if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no openssl command";
            o.certFile = dir.file("cert.pem");
            o.keyFile = dir.file("key.pem");
        }
        o.dbPath = testStoreLocation();
        service = std::make_unique<Service>(o);
        // An ASSERT in SetUp stops the test before its body, and the service's last error is
        // attached to the failure.
        ASSERT_TRUE(service->start()) << service->lastError();
        // The path is copied before the lambda is built because o goes out of scope. Over HTTPS it
        // is the generated certificate. The ScopedConfig lives as long as the fixture, so every
        // client call in the test uses it.
        std::string ca = o.certFile;
        trust = std::make_unique<corvada::test::ScopedConfig>([ca](Config& c) { c.caFile = ca; });
    }

    // The base URL carries the scheme chosen by the parameter, so the same paths serve both runs.
    std::string at(const std::string& path) const { return service->baseUrl() + path; }

    // The role hash decides which role the member gets. A success answer is md5 of the nonce plus
    // the join salt; it is mapped to "joined" so that any refusal text comes back unchanged for
    // the expectation to show.
    std::string join(const std::string& uhash, const std::string& roleHash, const std::string& code) {
        std::string n = unixTimeText();
        std::string answer = directPost(at("/joinForum.php"),
                                        {"e=", "fid=" + forumId, "k=" + code, "cred=" + roleHash,
                                         "uhash=" + uhash, "n=" + n},
                                        false);
        return answer == md5Hex(n + defaults::kJoinSalt) ? "joined" : answer;
    }

    // The request is signed with md5 of the user hash, forum id, nonce and permit salt. The answer
    // is either a route line followed by a token or "-", or a refusal containing "!2!".
    std::string permit(const std::string& uhash) {
        std::string n = unixTimeText();
        return trimmed(postForm(at("/getPiPermit.php"),
                                {"u=" + uhash, "fid=" + forumId, "n=" + n,
                                 "m=" + md5Hex(uhash + forumId + n + defaults::kPermitSalt),
                                 "ph=" + phash}));
    }

    // Title and tags are sealed with the forum passphrase and carry the "!~!~!" marker in front.
    // The service's reply is the forum's compiled index after the post is added.
    std::string registerPost(const std::string& uhash, const std::string& pinningAnswer,
                             const std::string& title, const std::string& tags) {
        std::string n = unixTimeText();
        return postForm(at("/setOnePostIndex.php"),
                        {"u=" + uhash, "fid=" + forumId, "pnt=" + pinningAnswer,
                         "title=!~!~!" + sealString(passphrase, title), "n=" + n,
                         "tags=!~!~!" + sealString(passphrase, tags), "now=11/14/2023 10:13:20",
                         "m=" + md5Hex(uhash + forumId + n + defaults::kRegisterSalt)});
    }

    corvada::test::TempDir dir;
    corvada::test::RecordingDialogs dialogs;
    std::unique_ptr<Service> service;
    std::unique_ptr<corvada::test::ScopedConfig> trust;
    const std::string forumId = "ScenarioForum2024";
    // Fields initialise in declaration order, so passphrase has to stay above phash, which hashes
    // it.
    const std::string passphrase = randomText(16);
    const std::string phash = md5Hex(passphrase + defaults::kPasswordHashSalt);
};

// Every later step depends on the earlier ones: creation, joins, permits, uploads, registrations,
// fetches, top-up and description reads.
TEST_P(Scenario, CreateJoinPostFetchTopUpAndDescribe) {
    const std::string creator = md5Hex("creator"), editor = md5Hex("editor"),
                      viewer = md5Hex("viewer"), third = md5Hex("third"), fourth = md5Hex("fourth");
    // Role credentials are derived from the forum's password hash, so only someone who knows the
    // passphrase can produce them.
    const std::string editorRole = md5Hex(phash + defaults::kEditorRoleSalt);
    const std::string viewerRole = md5Hex(phash + defaults::kViewerRoleSalt);

    // The fee file and the availability check.
    EXPECT_EQ(trimmed(directGet(at("/minfee.txt"), true)), "100");
    // The creation fee comes from a freshly minted 50000-Quib code. The availability check proves
    // itself by answering md5 of the nonce plus the availability salt.
    std::string setupCode = service->mintQuibs(50000);
    std::string nonce = randomText(12);
    std::string check = directGet(at("/checkNewForum.php?k=" + urlEncode(setupCode) + "&f=" +
                                     urlEncode(forumId) + "&t=" + urlEncode(nonce)),
                                  false);
    EXPECT_EQ(trimmed(check), md5Hex(nonce + defaults::kAvailabilitySalt)) << nonce;

    // Creation.
    std::string n = unixTimeText();
    // mf=100 sets the minimum fee in rupees, and mc=14 sets the hide limit that later shows up as
    // "--". An ASSERT is used because nothing after this works without the forum.
    std::string created = directPost(
        at("/createNewForum.php"),
        {"e=creator@example.org", "upi=", "d=" + descriptionRtf(), "fid=" + forumId,
         "k=" + setupCode, "mf=100", "mc=14", "phash=" + phash, "uhash=" + creator, "n=" + n},
        false);
    ASSERT_EQ(created, md5Hex(n + defaults::kCreationSalt)) << created;

    // Members: an editor, a viewer and two more.
    EXPECT_EQ(join(editor, editorRole, service->mintQuibs(10000)), "joined");
    // By the refusal text below, joining costs 10000 Quibs for 100 rupees. The third member
    // overpays with 12000.
    EXPECT_EQ(join(viewer, viewerRole, service->mintQuibs(10000)), "joined");
    EXPECT_EQ(join(third, editorRole, service->mintQuibs(12000)), "joined");
    EXPECT_EQ(join(fourth, viewerRole, service->mintQuibs(10000)), "joined");
    EXPECT_EQ(join(md5Hex("late"), editorRole, service->mintQuibs(9999)),
              "This Quib Code holds 9999 Quibs, but joining this forum costs 10000 Quibs (100 rupees)");
    // Five members are the creator plus four joins; the refused "late" join adds none.
    EXPECT_EQ(service->memberCount(forumId), 5);

    // The first field is the balance: the 50000 setup code plus joins of 10000 + 10000 + 12000 +
    // 10000 makes 92000.
    EXPECT_EQ(postForm(at("/getcompiledIndex.php"),
                       {"u=" + viewer, "ph=" + phash, "fid=" + forumId, "now=11/14/2023"}),
              "92000,0\n");

    // A viewer is refused; editors are permitted, first for Pinata, then for the Kubo stand-in.
    EXPECT_NE(permit(viewer).find("!2!"), std::string::npos);
    // The first permit answer is a seven-character route line followed by a bearer token, which
    // substr(7) extracts. The second permit names another route and gives "-" instead of a token.
    std::string first = permit(editor), second = permit(third);
    ASSERT_EQ(first.substr(0, 7), "pinata\n") << first;
    ASSERT_EQ(second, "infura\n-");

    const std::string post1 = "{\\rtf1 The first post.\\par}", post2 = "{\\rtf1 A second one.\\par}";
    // Posts are sealed before upload, so only sealed bytes reach the service and the gateway.
    sealBytesToFile(passphrase, post1, dir.file("post1.sealed"));
    sealBytesToFile(passphrase, post2, dir.file("post2.sealed"));
    // The first upload goes through the service's pinning endpoint with the token. The second goes
    // straight to the node API without authorisation. Each trimmed answer becomes the pinning
    // answer passed to registerPost.
    std::string pinned1 = trimmed(uploadFile(at("/pinning/pinFileToIPFS"),
                                             {"Authorization:Bearer " + first.substr(7)}, {},
                                             "file", dir.file("post1.sealed")));
    std::string pinned2 = trimmed(uploadFile(service->ipfsApiUrl() + "/api/v0/add?quiet", {}, {},
                                             "file", dir.file("post2.sealed")));
    // An upload counts as failed when the JSON answer carries an "error" key.
    ASSERT_EQ(pinned1.find("\"error\""), std::string::npos) << pinned1;
    ASSERT_EQ(pinned2.find("\"error\""), std::string::npos) << pinned2;
    // The token was for one upload only.
    EXPECT_NE(uploadFile(at("/pinning/pinFileToIPFS"), {"Authorization:Bearer " + first.substr(7)},
                         {}, "file", dir.file("post2.sealed"))
                  .find("\"error\""),
              std::string::npos);

    // The second registration's reply must equal the index that another member fetches afterwards.
    ASSERT_FALSE(registerPost(editor, pinned1, "First post", "news,").empty());
    std::string index = registerPost(third, pinned2, "Second post", "news,sport,");
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(postForm(at("/getcompiledIndex.php"),
                       {"u=" + fourth, "ph=" + phash, "fid=" + forumId, "now=today"}),
              index);

    // Read the index as the client does and fetch both posts through the gateway.
    std::vector<std::string> lines;
    // The index is split on '\n'. Text after the last newline, if any, is not kept, so the eleven
    // lines are all newline-terminated.
    for (std::size_t start = 0, nl; (nl = index.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(index.substr(start, nl - start));
    ASSERT_EQ(lines.size(), 11u) << index;
    // The balance fell by 200, from 92000 to 91800, across the two permits and two registrations.
    EXPECT_EQ(lines[0], "91800,0");
    EXPECT_EQ(lines[1], "--");  // five members, below the hide limit of 14
    EXPECT_EQ(unsealString(passphrase, lines[3].substr(5)), "First post");
    EXPECT_EQ(unsealString(passphrase, lines[7].substr(5)), "news,sport,");
    // Each pair holds the index line with the post's content identifier and the plaintext expected
    // after unsealing.
    const std::pair<int, std::string> posts[] = {{4, post1}, {9, post2}};
    for (const auto& [cidLine, plain] : posts) {
        // Membership is verified before each fetch, as the client does. The proof is md5 of the
        // nonce plus the verify salt.
        std::string vn = unixTimeText();
        EXPECT_EQ(trimmed(postForm(at("/verifyuserforum.php"),
                                   {"u=" + viewer, "ph=" + phash, "fid=" + forumId, "n=" + vn})),
                  md5Hex(vn + defaults::kVerifySalt));
        std::string fetched = dir.file("fetched.sealed");
        ASSERT_FALSE(fetchToFile(service->gatewayPrefix(), fetched, lines[cidLine]).failed());
        unsealFile(passphrase, fetched, dir.file("fetched.rtf"));
        EXPECT_EQ(corvada::test::slurp(dir.file("fetched.rtf")), plain);
    }
    // An identifier the gateway does not hold fails with the gateway's 404 status carried in the
    // error text.
    const FetchResult missing =
        fetchToFile(service->gatewayPrefix(), dir.file("missing"),
                    "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku");
    EXPECT_TRUE(missing.failed());
    EXPECT_EQ(missing.error, "Unexpected response status code: 404");

    // Top-up, once.
    std::string topUp = service->mintQuibs(700);
    EXPECT_EQ(postForm(at("/addQuibs2Forum.php"), {"fid=" + forumId, "kc=" + topUp}),
              "700 Quibs were added to the forum " + forumId + ".\nCurrent balance: 92500 Quibs");
    EXPECT_EQ(postForm(at("/addQuibs2Forum.php"), {"fid=" + forumId, "kc=" + topUp}), "");

    // Descriptions: for a member, and for anyone with a signed request.
    EXPECT_EQ(directGet(at("/getdescrip.php?u=" + viewer + "&fid=" + forumId), false), descriptionRtf());
    // The signature is md5 of the nonce plus the read-description salt. Nonce and signature are
    // both URL-encoded into the query.
    std::string rn = unixTimeText();
    EXPECT_EQ(directGet(at("/readDesc.php?fid=" + forumId + "&n=" + urlEncode(rn) + "&m=" +
                           urlEncode(md5Hex(rn + defaults::kReadDescSalt))),
                        false),
              descriptionRtf());
}

// The name generator labels the two instances "http" and "https" in test output.
INSTANTIATE_TEST_SUITE_P(OverHttpAndHttps, Scenario, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "https" : "http"; });

}  // namespace
}  // namespace corvada::service::test
