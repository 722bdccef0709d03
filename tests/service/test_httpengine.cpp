// The HTTP engine against a running service, byte for byte, on the plain and the TLS
// listener: no request hidden in another's body runs, every head gets an answer (never
// silence), a close never resets the answer, and a long pipeline is answered whole and in order.
#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "rawclient.h"
#include "support/pgtestserver.h"
#include "servicefixture.h"

namespace corvada::service::test {
namespace {

using namespace std::chrono_literals;

// Each test runs on the plain listener and on the TLS one (the same store, so what the plain
// service set up the TLS one finds).
class HttpEngine : public ServiceTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("corvada-engine-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Options o;
        o.dbPath = testsUsePostgres() ? testStoreLocation() : (folder / "store.db").string();
        startService(o);
        if (!GetParam()) return;
        static const TestCertificate certificate = selfSignedCertificate();
        std::ofstream(folder / "cert.pem") << certificate.certPem;
        std::ofstream(folder / "key.pem") << certificate.keyPem;
    }
    void TearDown() override {
        ServiceTest::TearDown();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    // From here on the service speaks TLS, when this run is the TLS one.
    void listen() {
        if (!GetParam()) return;
        Options o = options;
        o.certFile = (folder / "cert.pem").string();
        o.keyFile = (folder / "key.pem").string();
        startService(o);
    }
    bool tls() const { return GetParam(); }

    std::filesystem::path folder;
};

INSTANTIATE_TEST_SUITE_P(Listeners, HttpEngine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A Quib top-up hidden in the body of a request whose framing field is malformed: a reader
// that does not see the field reads the body as the next request and spends the code. The
// engine refuses the outer request and closes, so the code stays unspent.
TEST_P(HttpEngine, ARequestHiddenInABodyNeverRuns) {
    TestForum forum = createForum("HiddenTopUpForum", 100);
    listen();
    const std::string code = service->mintQuibs(5000);
    const std::string form = "fid=" + forum.id + "&kc=" + code;
    const std::string hidden = "POST /addQuibs2Forum.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" +
                               form;
    const std::string size = std::to_string(hidden.size());
    const struct {
        const char* why;
        std::string field;
    } framings[] = {
        {"blank before the colon", "Content-Length : " + size},
        {"folded length", "Content-Length:\r\n " + size},
        {"NUL in the length", std::string("Content-Length: 0") + '\0' + size},
        {"blank before the colon of Transfer-Encoding", "Transfer-Encoding : chunked"},
        {"folded Transfer-Encoding", "Transfer-Encoding:\r\n chunked"},
    };
    for (const auto& f : framings) {
        SCOPED_TRACE(f.why);
        RawConnection c(service->port(), tls());
        ASSERT_TRUE(c.send("POST /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n" + f.field +
                           "\r\n\r\n" + hidden));
        std::string answer = c.receiveAll(2s);
        EXPECT_EQ(statusOf(answer), 400) << answer;
        EXPECT_EQ(count(answer, "HTTP/1.1 "), 1u) << answer;  // nothing after the refusal
        EXPECT_FALSE(c.wasReset());
    }
    EXPECT_EQ(service->balance(forum.id), 100);
    // The code was never spent: it still tops the forum up.
    RawConnection c(service->port(), tls());
    ASSERT_TRUE(c.send(hidden));
    EXPECT_EQ(statusOf(c.receiveAll(1s)), 200);
    EXPECT_EQ(service->balance(forum.id), 5100);
}

// Each head gets one whole answer: refused ones 400 (and the connection closed, after
// the answer, without a reset), accepted ones their page.
TEST_P(HttpEngine, EveryHeadIsAnsweredOnceAndAtOnce) {
    listen();
    const std::string fee = "/minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string next = "GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const struct {
        const char* why;
        std::string bytes;
        int status;
    } cases[] = {
        {"bare LF", "GET /minfee.txt HTTP/1.1\nHost: a\n\n", 400},
        {"head ending CR LF LF", "GET " + fee + "\n", 400},
        {"HTTP/0.9", "GET /minfee.txt\r\n", 400},
        {"space in the target", "GET /min fee.txt HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"tab in the target", "GET /min\tfee.txt HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"blank before a colon", "GET " + fee + "X-A : b\r\n\r\n", 400},
        {"empty field name", "GET " + fee + ": b\r\n\r\n", 400},
        {"NUL in a value", "GET " + fee + "X: a" + '\0' + "b\r\n\r\n", 400},
        {"CR in a value", "GET " + fee + "X: a\rb\r\n\r\n", 400},
        {"two Hosts", "GET " + fee + "Host: b\r\n\r\n", 400},
        {"no Host", "GET /minfee.txt HTTP/1.1\r\n\r\n", 400},
        {"signed length", "POST " + fee + "Content-Length: +5\r\n\r\nabcde", 400},
        {"25-digit length", "POST " + fee + "Content-Length: 1000000000000000000000000\r\n\r\n",
         400},
        {"chunked in HTTP/1.0, kept alive",
         "POST /minfee.txt HTTP/1.0\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n"
         "\r\n0\r\n\r\n" + next,
         400},
        {"absolute form", "GET http://a/minfee.txt HTTP/1.1\r\nHost: a\r\n\r\n", 200},
        {"chunked with a trailing blank",
         "GET " + fee + "Transfer-Encoding: chunked \r\n\r\n0\r\n\r\n", 200},
        {"HEAD", "HEAD " + fee + "\r\n", 200},
        {"HTTP/1.0", "GET /minfee.txt HTTP/1.0\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        RawConnection raw(service->port(), tls());
        ASSERT_TRUE(raw.send(c.bytes));
        // Silence would last the head time-out (10 s): nothing would arrive in this wait.
        std::string answer = raw.receiveAll(1500ms);
        EXPECT_EQ(statusOf(answer), c.status) << answer;
        EXPECT_EQ(count(answer, "HTTP/1.1 "), 1u) << answer;
        // The answer ends where its length says: no second head, no stray bytes.
        auto end = answer.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        auto length = std::stoul(answer.substr(answer.find("Content-Length: ") + 16));
        if (std::string(c.why) != "HEAD") {
            EXPECT_EQ(answer.size(), end + 4 + length) << answer;
        } else {
            EXPECT_EQ(answer.size(), end + 4) << answer;
        }
        if (c.status == 400) {
            EXPECT_NE(answer.find("Connection: close"), std::string::npos);
        }
        EXPECT_FALSE(raw.wasReset());
    }
}

// A request asking to close, followed by more bytes: the answer arrives whole and the
// connection ends in an orderly close, not a reset that could take the answer with it.
TEST_P(HttpEngine, AClosingAnswerIsNeverReset) {
    listen();
    RawConnection c(service->port(), tls());
    ASSERT_TRUE(c.send("GET /minfee.txt HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n" +
                       std::string("GET /minfee.txt HTTP/1.1\r\nHost: a\r\n\r\n") +
                       std::string(32 * 1024, 'x')));
    std::this_thread::sleep_for(300ms);  // a reset would have arrived by now
    std::string answer = c.receiveAll(2s);
    EXPECT_FALSE(c.wasReset());
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_EQ(count(answer, "HTTP/1.1 "), 1u);
    EXPECT_EQ(answer.substr(answer.size() - 7), "\r\n\r\n100");
}

// A client that asked for the close and sends nothing more is closed at once, while most of
// a large answer is still on its way: the answer arrives whole, then an orderly end.
TEST_P(HttpEngine, AnAnswerTheClientClosesAfterArrivesWhole) {
    std::string bytes(2 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
    auto added = addToKubo(bytes);
    ASSERT_TRUE(added);
    const std::string tag = "\"Hash\":\"";
    const auto at = added->body.find(tag) + tag.size();
    const std::string cid = added->body.substr(at, added->body.find('"', at) - at);
    listen();
    for (const std::string& request :
         {"GET /ipfs/" + cid + " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n",
          "GET /ipfs/" + cid + " HTTP/1.0\r\n\r\n"}) {
        RawConnection c(service->port(), tls());
        ASSERT_TRUE(c.send(request));
        std::this_thread::sleep_for(300ms);  // the service has closed by now, its answer queued
        std::string answer = c.receiveAll(2s);
        EXPECT_FALSE(c.wasReset()) << request;
        EXPECT_EQ(statusOf(answer), 200) << request;
        const auto body = answer.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos) << request;
        EXPECT_EQ(answer.size(), body + 4 + bytes.size()) << request;
        EXPECT_TRUE(answer.compare(body + 4, std::string::npos, bytes) == 0) << request;
        EXPECT_TRUE(c.closedByPeer(1s)) << request;
    }
}

// 256 KB of pipelined requests in 16 KB writes, read while they are written: every one is
// answered, in order.
TEST_P(HttpEngine, ALongPipelineIsAnsweredWhole) {
    listen();
    const std::string get = "GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::size_t requests = 256 * 1024 / get.size();
    std::string all;
    for (std::size_t i = 0; i < requests; ++i) all += get;
    RawConnection c(service->port(), tls());
    std::thread writer([&] {
        for (std::size_t at = 0; at < all.size(); at += 16 * 1024)
            if (!c.send(all.substr(at, 16 * 1024))) return;
    });
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (count(received, "HTTP/1.1 200") < requests &&
           std::chrono::steady_clock::now() < deadline) {
        std::string more = c.receiveAll(2s);
        if (more.empty()) break;
        received += more;
    }
    writer.join();
    EXPECT_EQ(count(received, "HTTP/1.1 200"), requests);
    EXPECT_EQ(count(received, "\r\n\r\n100"), requests);
    EXPECT_FALSE(c.wasReset());
}

}  // namespace
}  // namespace corvada::service::test
