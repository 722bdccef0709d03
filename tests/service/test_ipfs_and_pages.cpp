// The IPFS stand-ins, the web site pages, bad requests, the request log and TLS.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "ipfs/verify.h"
#include "service/cid.h"
#include "servicefixture.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

class IpfsAndPages : public ServiceTest {};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(IpfsAndPages, KuboAddThenGatewayReturnsTheSameBytes) {
    // The length argument keeps the embedded NUL and the final 0xff byte; built from the literal
    // alone, the string would stop at the NUL.
    const std::string bytes("sealed\0document\xff", 16);
    auto added = addToKubo(bytes);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->status, 200);
    EXPECT_EQ(added->get_header_value("Content-Type"), "application/json");
    std::string cid = fileCid(bytes);
    // One line per file, as Kubo streams them; Size is its one block.
    EXPECT_EQ(added->body, R"({"Hash":")" + cid + R"(","Name":"post.bin","Size":"24"})" "\n");
    // Adding the same bytes again must give the same line, so equal content always maps to one
    // CID.
    EXPECT_EQ(addToKubo(bytes)->body, added->body);  // identical bytes, identical CID

    auto fetched = get("/ipfs/" + cid);
    EXPECT_EQ(fetched->status, 200);
    EXPECT_EQ(fetched->body, bytes);
    // An unknown but well-formed CID and text that is not a CID at all both end in 404.
    EXPECT_EQ(get("/ipfs/" + fileCid("never stored"))->status, 404);
    EXPECT_EQ(get("/ipfs/not-a-cid")->status, 404);
}

// Without cid-version the answer is a CIDv0 ("Qm"); with cid-version=1 a file of several chunks
// has a dag-pb root ("bafybei"), while a file of one chunk is a single raw leaf ("bafkrei").
TEST_F(IpfsAndPages, KuboAddGivesCidV0OrCidV1WithRawLeavesAsKuboDoes) {
    const std::string post(300000, 'p');  // two chunks
    httplib::Client kubo(service->ipfsApiUrl());
    auto cidOf = [&](const std::string& query, const std::string& bytes) {
        auto res = kubo.Post("/api/v0/add" + query,
                             httplib::MultipartFormDataItems{{"file", bytes, "post.bin", ""}});
        EXPECT_EQ(res->status, 200) << query << res->body;
        // value() yields an empty string when Hash is missing, so a bad answer fails the
        // comparison instead of throwing.
        return nlohmann::json::parse(res->body).value("Hash", "");
    };
    EXPECT_EQ(cidOf("?quiet", post), fileCid(post, 0));
    EXPECT_EQ(cidOf("?quiet", post).substr(0, 2), "Qm");
    EXPECT_EQ(cidOf("?cid-version=1", post).substr(0, 7), "bafybei");
    EXPECT_EQ(cidOf("?cid-version=1", "one chunk").substr(0, 7), "bafkrei");
    // Only the supported CID versions are accepted; any other is refused with 400.
    auto bad = kubo.Post("/api/v0/add?cid-version=7", httplib::MultipartFormDataItems{{"file", "x", "x", ""}});
    EXPECT_EQ(bad->status, 400);
}

TEST_F(IpfsAndPages, GatewayAnswersFilesBlocksAndCarArchives) {
    const std::string post(600000, 'q');
    ASSERT_EQ(addToKubo(post)->status, 200);
    // Built here with the same chunking as the service, so the root CID and each block's bytes can
    // be checked exactly.
    const auto dag = ipfs::buildFileDag(post, 0);
    const std::string root = dag.root.text();

    EXPECT_EQ(get("/ipfs/" + root)->body, post);
    // Raw format is asked for once by the format query and once by the Accept header; both must
    // return the root block itself, not the file.
    for (const auto& [query, accept] : std::vector<std::pair<httplib::Params, std::string>>{
             {{{"format", "raw"}}, ""}, {{}, "application/vnd.ipld.raw"}}) {
        httplib::Client gateway(service->baseUrl());
        auto res = gateway.Get("/ipfs/" + root, query, httplib::Headers{{"Accept", accept}});
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/vnd.ipld.raw");
        EXPECT_EQ(res->body, dag.blocks[0].data);
    }
    // Every leaf is a block of its own.
    auto leaf = get("/ipfs/" + dag.blocks[1].cid.text(), {{"format", "raw"}});
    EXPECT_EQ(leaf->body, dag.blocks[1].data);

    httplib::Client gateway(service->baseUrl());
    auto car = gateway.Get("/ipfs/" + root, httplib::Headers{{"Accept", "application/vnd.ipld.car"}});
    EXPECT_EQ(car->status, 200);
    EXPECT_EQ(car->get_header_value("Content-Type").rfind("application/vnd.ipld.car", 0), 0u);
    // The CAR must match writeCar byte for byte, and verifyCar must rebuild the original 600000
    // bytes from it.
    EXPECT_EQ(car->body, ipfs::writeCar(dag.root, dag.blocks));
    auto checked = ipfs::verifyCar(dag.root, car->body);
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(checked.value(), post);

    // An unknown format is a bad request (400), while a known format for a missing CID is 404.
    EXPECT_EQ(get("/ipfs/" + root, {{"format", "tar"}})->status, 400);
    EXPECT_EQ(get("/ipfs/" + fileCid("never stored"), {{"format", "car"}})->status, 404);
}

TEST_F(IpfsAndPages, UploadsWithoutAFileAnswerJsonErrors) {
    httplib::Client kubo(service->ipfsApiUrl());
    // A multipart body whose only part is not named "file" is refused, and the error is JSON as
    // Kubo's would be.
    auto res = kubo.Post("/api/v0/add?quiet", httplib::MultipartFormDataItems{{"other", "x", "", ""}});
    EXPECT_EQ(res->status, 400);
    EXPECT_TRUE(contains(res->body, "\"error\"")) << res->body;
    auto pinata = pinToPinata("", "x");
    EXPECT_EQ(pinata->status, 401);
    EXPECT_TRUE(contains(pinata->body, "\"error\"")) << pinata->body;
}

TEST_F(IpfsAndPages, SitePages) {
    auto fee = get("/minfee.txt");
    EXPECT_EQ(fee->body, "100");
    EXPECT_EQ(fee->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    auto credits = get("/credits/");
    EXPECT_EQ(credits->status, 200);
    EXPECT_TRUE(contains(credits->get_header_value("Content-Type"), "text/html"));
    EXPECT_TRUE(contains(get("/quibs")->body, "corvada-service mint-quibs"));

    // Each build string maps to one verdict: the newest build, an older one, or anything
    // unrecognised, markup included.
    struct Case {
        std::string build, verdict;
    } cases[] = {
        {"1.0.1.0", "You have the newest build."},
        {"1.0.0.9", "A newer build is available."},
        {"No build information available", "This build is not one we know."},
        {"<script>x</script>", "This build is not one we know."},
    };
    for (const auto& c : cases) {
        auto page = get("/checkupdate.php", {{"b", c.build}});
        EXPECT_EQ(page->status, 200);
        EXPECT_TRUE(contains(page->body, "The newest build is <b>1.0.1.0</b>"));
        EXPECT_TRUE(contains(page->body, c.verdict)) << c.build;
        // The build value is never echoed as raw HTML, so the script tag cannot reach the page.
        EXPECT_FALSE(contains(page->body, "<script>"));
    }
}

TEST_F(IpfsAndPages, ConfiguredFeeIsServedAndEnforced) {
    Options o;
    // The configured fee drives both the served minfee.txt and the check on a new forum's joining
    // fee.
    o.minFeeRupees = "250";
    startService(o);
    EXPECT_EQ(get("/minfee.txt")->body, "250");
    auto low = post("/createNewForum.php",
                    {{"e", ""}, {"upi", ""}, {"d", description()}, {"fid", "CheapForum1234"},
                     {"k", service->mintQuibs(1)}, {"mf", "200"}, {"mc", "14"}, {"phash", md5("p")},
                     {"uhash", machine(1)}, {"n", kTime}});
    // A fee of 200 is below the configured 250, so the forum is refused with the message naming
    // the minimum.
    EXPECT_EQ(low->body, "The joining fee (mf) has to be a whole number of rupees, at least 250");
}

TEST_F(IpfsAndPages, BadRequestsGetClearAnswers) {
    Options o;
    // The 8000-byte field is well above the 4096-byte limit, so the body is refused with 413
    // before any form handling.
    o.maxBodyBytes = 4096;
    startService(o);
    auto big = post("/joinForum.php", {{"e", std::string(8000, 'x')}});
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(big->body, "The request body is too large");

    httplib::Client client(service->baseUrl());
    // Only form-encoded bodies are read; JSON is refused with 415 and the message names the
    // accepted type.
    auto json = client.Post("/joinForum.php", "{}", "application/json");
    EXPECT_EQ(json->status, 415);
    EXPECT_TRUE(contains(json->body, "application/x-www-form-urlencoded"));
    // A repeated field is refused rather than one of its values being picked.
    auto twice = client.Post("/joinForum.php", "fid=a&fid=b", "application/x-www-form-urlencoded");
    EXPECT_EQ(twice->status, 400);
    EXPECT_EQ(twice->body, "Field \"fid\" is given more than once");
    auto escape = client.Post("/getcompiledIndex.php", "u=%G1", "application/x-www-form-urlencoded");
    EXPECT_EQ(escape->status, 400);
    // An invalid percent escape on the index endpoint gets 400 with an empty body.
    EXPECT_EQ(escape->body, "");  // the index endpoint never answers text the client would load
    // The field name decodes to contain CR LF; the refusal must not become a header of its own,
    // and the refusal header shows the two bytes as question marks.
    auto injected = client.Post("/getcompiledIndex.php", "a%0D%0AX-Evil:%201=1&a%0D%0AX-Evil:%201=2",
                                "application/x-www-form-urlencoded");
    EXPECT_EQ(injected->status, 400);
    EXPECT_FALSE(injected->has_header("X-Evil"));
    EXPECT_EQ(injected->get_header_value("X-Corvada-Refusal"), "Field \"a??X-Evil: 1\" is given more than once");
    EXPECT_EQ(get("/no/such/page")->body, "Not found");
}

TEST_F(IpfsAndPages, LongFormBodiesAreAccepted) {
    // Far above the HTTP library's own 8 KiB limit for form bodies.
    std::string longDescription = "{\\rtf1 " + std::string(49000, 'w') + "}";
    auto res = post("/createNewForum.php",
                    {{"e", ""}, {"upi", ""}, {"d", longDescription}, {"fid", "LongDescForum1"},
                     {"k", service->mintQuibs(1)}, {"mf", "100"}, {"mc", "14"}, {"phash", md5("p")},
                     {"uhash", machine(1)}, {"n", kTime}});
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(get("/getdescrip.php", {{"u", machine(1)}, {"fid", "LongDescForum1"}})->body,
              longDescription);
}

// Three requests of different kinds each leave one line made of method, path and status.
TEST_F(IpfsAndPages, RequestLogNamesMethodPathAndStatusOnly) {
    TestForum forum = createForum("LoggedForum123");
    index(forum, forum.creator);
    get("/forumControl.php", {{"fid", forum.id}, {"ph", forum.phash}, {"ss", md5("x")}});
    // A line is written once its answer has gone out, so it may still be on its way.
    const std::vector<std::string> expected = {"POST /createNewForum.php 200\n",
                                               "POST /getcompiledIndex.php 200\n",
                                               "GET /forumControl.php 403\n"};
    auto allLogged = [&] {
        std::string log = service->requestLog();
        return std::all_of(expected.begin(), expected.end(),
                           [&](const std::string& line) { return contains(log, line); });
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!allLogged() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(allLogged()) << service->requestLog();
    std::string log = service->requestLog();
    // No hash, credential or query string ("?") may appear anywhere in the log.
    for (const std::string& secret : {forum.phash, forum.creator, md5("x"), std::string("?")})
        EXPECT_FALSE(contains(log, secret)) << secret;
}

TEST(ServiceTls, ServesHttpsWithTheGivenCertificate) {
    corvada::test::TempDir dir;
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                          "-keyout " + dir.file("key.pem") + " -out " + dir.file("cert.pem") +
                          " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the openssl command is not available";
    Options o;
    o.logRequests = false;
    o.certFile = dir.file("cert.pem");
    o.keyFile = dir.file("key.pem");
    Service service(o);
    ASSERT_TRUE(service.start()) << service.lastError();
    EXPECT_EQ(service.baseUrl().rfind("https://127.0.0.1:", 0), 0u);
    httplib::SSLClient client("127.0.0.1", service.port());
    // The client trusts only this certificate, so the request succeeds only if the service
    // presents it.
    client.set_ca_cert_path(o.certFile.c_str());
    client.enable_server_certificate_verification(true);
    auto res = client.Get("/minfee.txt");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "100");

    Options broken = o;
    // With the key file missing, start must fail and leave a reason in lastError.
    broken.keyFile = dir.file("missing.pem");
    Service refused(broken);
    EXPECT_FALSE(refused.start());
    EXPECT_FALSE(refused.lastError().empty());
}

}  // namespace
}  // namespace corvada::service::test
