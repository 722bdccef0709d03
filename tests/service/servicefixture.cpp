/*
 * Implements the fixture's request helpers. Each helper opens a fresh httplib client against the
 * running service with long timeouts and fills in the form fields an endpoint takes. Passphrase
 * hashes, machine ids, credentials and request signatures are all MD5 hex of concatenated strings
 * and salts from defaults. startService must have run first, since every helper dereferences
 * service. A forum's life runs from createForum through join, permit, pinAsPermitted and
 * registerPost to index.
 */
#include "servicefixture.h"

#include <openssl/evp.h>

#include "support/pgtestserver.h"
#include "storage/sharedsecrets.h"

namespace corvada::service::test {

// Each byte becomes two hex digits, high nibble first: 171 gives 'a' (171>>4 = 10), then 'b'
// (171&15 = 11), so MD5's 16 bytes become 32 lowercase digits.
std::string md5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string machine(int number) { return md5("machine " + std::to_string(number)); }

std::string description() {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\\f0 A forum about "
           "\\b testing\\b0 . Joining fee: 100 rupees.\\par}";
}

std::string TestForum::editorCred() const { return md5(phash + defaults::kEditorRoleSalt); }
std::string TestForum::viewerCred() const { return md5(phash + defaults::kViewerRoleSalt); }

void ServiceTest::startService(Options o) {
    // The old service is destroyed before the new one is built, so the two never run at once.
    service.reset();
    o.logRequests = false;
    // options keeps the caller's values with logging turned off, but with dbPath as given, which
    // is empty when none was named.
    options = o;
    // No store named: a private one of the engine this run tests (a fresh SQLite file or a
    // fresh PostgreSQL schema).
    if (o.dbPath.empty()) o.dbPath = testStoreLocation();
    service = std::make_unique<Service>(o);
    // When the tests use PostgreSQL, the shared test server's own error is appended to the
    // service's error.
    ASSERT_TRUE(service->start()) << service->lastError()
                                  << (testsUsePostgres() ? PgTestServer::shared().error() : "");
}

namespace {

// The machine running the tests may be busy: allow slow answers rather than fail on them.
void patient(httplib::Client& client) {
    client.set_read_timeout(60, 0);
    client.set_write_timeout(60, 0);
}

}  // namespace

// A new client per request, so no connection carries over from one request to the next.
httplib::Result ServiceTest::get(const std::string& path, const httplib::Params& query) {
    httplib::Client client(service->baseUrl());
    patient(client);
    return client.Get(path, query, httplib::Headers{});
}

httplib::Result ServiceTest::post(const std::string& path, const httplib::Params& fields) {
    httplib::Client client(service->baseUrl());
    patient(client);
    return client.Post(path, fields);
}

httplib::Result ServiceTest::pinToPinata(const std::string& token, const std::string& bytes) {
    httplib::Client client(service->baseUrl());
    patient(client);
    httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    return client.Post("/pinning/pinFileToIPFS", headers,
                       httplib::MultipartFormDataItems{{"file", bytes, "post.bin",
                                                        "application/octet-string"}});
}

httplib::Result ServiceTest::addToKubo(const std::string& bytes) {
    httplib::Client client(service->ipfsApiUrl());
    patient(client);
    return client.Post("/api/v0/add?quiet",
                       httplib::MultipartFormDataItems{{"file", bytes, "post.bin",
                                                        "application/octet-string"}});
}

TestForum ServiceTest::createForum(const std::string& id, long quibs, int hideLimit,
                                   const std::string& minFee) {
    // The passphrase hash comes from the id and the creator is always machine 1, so the same id
    // always yields the same credentials.
    TestForum forum{id, md5("passphrase of " + id), machine(1)};
    auto res = post("/createNewForum.php",
                    {{"e", ""}, {"upi", ""}, {"d", description()}, {"fid", id},
                     {"k", service->mintQuibs(quibs)}, {"mf", minFee},
                     {"mc", std::to_string(hideLimit)}, {"phash", forum.phash},
                     {"uhash", forum.creator}, {"n", kTime}});
    EXPECT_TRUE(res);
    if (res) {
        // A created forum is answered with MD5 of kTime and the creation salt; any other body is
        // printed with the failure.
        EXPECT_EQ(res->body, md5(std::string(kTime) + defaults::kCreationSalt)) << res->body;
    }
    return forum;
}

std::string ServiceTest::join(const TestForum& forum, const std::string& uhash,
                              const std::string& cred, long quibs) {
    auto res = post("/joinForum.php", {{"e", ""}, {"fid", forum.id}, {"k", service->mintQuibs(quibs)},
                                       {"cred", cred}, {"uhash", uhash}, {"n", kTime}});
    return res ? res->body : "(no answer)";
}

TestForum ServiceTest::postingForum(const std::string& id, long quibs, int hideLimit) {
    TestForum forum = createForum(id, quibs, hideLimit);
    // The acknowledgement both joins must return, and the same one join() returns when accepted.
    const std::string joined = md5(std::string(kTime) + defaults::kJoinSalt);
    EXPECT_EQ(join(forum, machine(2), forum.editorCred()), joined);
    EXPECT_EQ(join(forum, machine(3), forum.editorCred()), joined);
    return forum;
}

std::string ServiceTest::permit(const TestForum& forum, const std::string& uhash) {
    auto res = post("/getPiPermit.php",
                    {{"u", uhash}, {"fid", forum.id}, {"n", kTime},
                     {"m", md5(uhash + forum.id + kTime + defaults::kPermitSalt)},
                     {"ph", forum.phash}});
    return res ? res->body : "(no answer)";
}

std::string ServiceTest::pinAsPermitted(const std::string& permitAnswer, const std::string& bytes) {
    // The permit's first line names the pinning service. For "pinata" the rest is the bearer
    // token; any other name pins through the service's Kubo API.
    auto newline = permitAnswer.find('\n');
    std::string serviceName = permitAnswer.substr(0, newline);
    auto res = serviceName == "pinata" ? pinToPinata(permitAnswer.substr(newline + 1), bytes)
                                       : addToKubo(bytes);
    return res ? res->body : "(no answer)";
}

httplib::Result ServiceTest::registerPost(const TestForum& forum, const std::string& uhash,
                                          const std::string& pinningAnswer,
                                          const std::string& title, const std::string& tags) {
    return post("/setOnePostIndex.php",
                {{"u", uhash}, {"fid", forum.id}, {"pnt", pinningAnswer}, {"title", title},
                 {"n", kTime}, {"tags", tags}, {"now", "11/14/2023 10:13:20 PM"},
                 {"m", md5(uhash + forum.id + kTime + defaults::kRegisterSalt)}});
}

std::string ServiceTest::index(const TestForum& forum, const std::string& uhash) {
    auto res = post("/getcompiledIndex.php",
                    {{"u", uhash}, {"ph", forum.phash}, {"fid", forum.id}, {"now", "today"}});
    return res ? res->body : "(no answer)";
}

}  // namespace corvada::service::test
