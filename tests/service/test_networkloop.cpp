// The network threads' own loop: every request of a plain listener answered there, in order,
// whole for slow readers, with the same fields on the loop's and the library's (TLS) path.
#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "rawclient.h"
#include "service/http/httpserver.h"
#include "service/http/socketaddress.h"
#include "servicefixture.h"

namespace corvada::service::test {
namespace {

using namespace std::chrono_literals;

const std::string kFee = "GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

class NetworkLoopTest : public ServiceTest {};

struct Answer {
    int status = 0;
    std::map<std::string, std::string> fields;  // but Date
    std::string body;
};

// Splits answers received back to back on one connection (each with a Content-Length).
std::vector<Answer> answersIn(std::string bytes) {
    std::vector<Answer> out;
    while (!bytes.empty()) {
        auto end = bytes.find("\r\n\r\n");
        if (end == std::string::npos) break;
        Answer a;
        a.status = statusOf(bytes);
        std::size_t at = bytes.find("\r\n") + 2, length = 0;
        while (at < end) {
            std::size_t next = bytes.find("\r\n", at);
            std::string line = bytes.substr(at, next - at);
            std::string name = line.substr(0, line.find(':'));
            std::string value = line.substr(line.find(':') + 2);
            if (name == "Content-Length") length = std::stoul(value);
            if (name != "Date") a.fields[name] = value;
            at = next + 2;
        }
        a.body = bytes.substr(end + 4, length);
        bytes.erase(0, end + 4 + length);
        out.push_back(a);
    }
    return out;
}

TEST_F(NetworkLoopTest, PipelinedRequestsAreAnsweredInOrderAHeadIncluded) {
    RawConnection c(service->port());
    // Two answers, a HEAD's (its head alone) and one more.
    const std::string head = "HEAD /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_TRUE(c.send(kFee + kFee + head + kFee));
    std::string received;
    for (int i = 0; i < 40 && received.size() < 4 * 80; ++i) received += c.receiveAll(50ms);
    // Split at each status line: three answers with the body "100", the HEAD's without one.
    std::vector<std::string> answers;
    for (std::size_t at = 0; at < received.size();) {
        std::size_t next = received.find("HTTP/1.1 200 OK\r\n", at + 1);
        if (next == std::string::npos) next = received.size();
        answers.push_back(received.substr(at, next - at));
        at = next;
    }
    ASSERT_EQ(answers.size(), 4u) << received;
    for (int i : {0, 1, 3}) EXPECT_EQ(answers[i].substr(answers[i].size() - 7), "\r\n\r\n100");
    EXPECT_EQ(answers[2].substr(answers[2].size() - 21), "Content-Length: 3\r\n\r\n");
}

TEST_F(NetworkLoopTest, ARequestArrivingInPiecesIsAnswered) {
    RawConnection c(service->port());
    const std::string index = "POST /getcompiledIndex.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\n"
                              "Content-Length: 3\r\n\r\nu=1";
    for (std::size_t cut : {std::size_t{10}, index.size() - 2}) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(c.send(index.substr(0, cut)));
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(c.send(index.substr(cut)));
        auto answers = answersIn(c.receiveAll(300ms));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, 400);  // fields missing: refused, but read whole
        EXPECT_FALSE(answers[0].fields["X-Corvada-Refusal"].empty());
    }
}

// A field value with bytes above ASCII (which the loop once left to the library) is read like
// any other: the same requests answer with the same status, fields and body.
TEST_F(NetworkLoopTest, AFieldAboveAsciiChangesNoAnswer) {
    auto forum = postingForum("LoopForumAnswers1");
    const std::string form = "u=" + forum.creator + "&ph=" + forum.phash + "&fid=" + forum.id;
    const std::string wrong = "u=" + forum.creator + "&ph=" + md5("x") + "&fid=" + forum.id;
    const auto post = [](const std::string& path, const std::string& body) {
        return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nExtra\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string requests[] = {
        "GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nExtra\r\n\r\n",
        "GET /no/such/page HTTP/1.1\r\nHost: 127.0.0.1\r\nExtra\r\n\r\n",
        "GET /faq HTTP/1.1\r\nHost: 127.0.0.1\r\nExtra\r\nConnection: close\r\n\r\n",
        post("/getcompiledIndex.php", form),
        post("/getcompiledIndex.php", wrong),
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, request.find('\r')));
        std::vector<Answer> answers;
        for (const char* extra : {"X-Plain: a", "X-Library: \xc3\xa9"}) {
            std::string bytes = std::regex_replace(request, std::regex("Extra"), extra);
            RawConnection c(service->port());
            ASSERT_TRUE(c.send(bytes));
            auto got = answersIn(c.receiveAll(500ms));
            ASSERT_EQ(got.size(), 1u);
            answers.push_back(got[0]);
        }
        EXPECT_EQ(answers[0].status, answers[1].status);
        EXPECT_EQ(answers[0].fields, answers[1].fields);
        EXPECT_EQ(answers[0].body, answers[1].body);
    }
}

TEST_F(NetworkLoopTest, ALargeAnswerReachesASlowReaderWhole) {
    std::string post(6 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < post.size(); ++i) post[i] = static_cast<char>(i * 7919 >> 3);
    std::smatch hash;
    std::string added = addToKubo(post)->body;
    ASSERT_TRUE(std::regex_search(added, hash, std::regex(R"("Hash":"([^"]+)\")")));
    const std::string get = "GET /ipfs/" + hash[1].str() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    RawConnection c(service->port());
    // Twice on one connection: from the store, then from the cache's file.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(c.send(get));
        std::this_thread::sleep_for(300ms);  // the socket fills; the rest waits for the reader
        std::string received;
        while (received.size() < post.size()) {
            std::string more = c.receiveAll(2s);
            if (more.empty()) break;
            received += more;
            auto end = received.find("\r\n\r\n");
            if (end != std::string::npos && received.size() >= end + 4 + post.size()) break;
        }
        auto answers = answersIn(received);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, 200);
        EXPECT_TRUE(answers[0].body == post) << answers[0].body.size();
    }
}

// A head trickled in byte by byte meets the head time counted from the connection: the bytes
// that keep coming buy the client no more time.
TEST_F(NetworkLoopTest, ATrickledHeadMeetsTheHeadTime) {
    Options o;
    o.headTimeoutSeconds = 2;
    o.idleTimeoutSeconds = 600;
    startService(o);
    RawConnection c(service->port());
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(c.send("G"));
    std::this_thread::sleep_for(1400ms);
    for (const char* more : {"E", "T", " "}) {
        ASSERT_TRUE(c.send(more));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(c.closedByPeer(6s));
    // Counted from the last byte it would end at 3.5 s or later (the sweep runs every 0.5 s).
    EXPECT_LT(std::chrono::steady_clock::now() - began, 3200ms);
}

// Every answer head comes from one writer: a reply's Content-Type and fields are one line each
// on the plain and the TLS listener (when the library served TLS it dropped the Content-Type).
TEST(AnswerHeads, FieldsAreOneLineOnEveryPath) {
    auto router = [](const HttpRequest&) {
        Reply r = Reply::text("x");
        r.contentType = "text/plain\r\nX-Injected: type";
        r.headers.emplace_back("X-Field", "a\r\nX-Injected: field");
        return Routed::now(std::move(r));
    };
    HttpServer plain(HttpLimits{}, router, {});
    plain.start("127.0.0.1", 0, std::nullopt);
    HttpServer tls(HttpLimits{}, router, {});
    auto certificate = selfSignedCertificate();
    tls.start("127.0.0.1", 0, HttpServer::Tls{certificate.certPem, certificate.keyPem});

    RawConnection c(plain.port());
    ASSERT_TRUE(c.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
    std::string got = c.receiveAll(500ms);
    EXPECT_EQ(statusOf(got), 200);
    EXPECT_EQ(got.find("\nX-Injected"), std::string::npos) << got;
    EXPECT_NE(got.find("\r\nContent-Type: text/plain??X-Injected: type\r\n"), std::string::npos)
        << got;
    EXPECT_NE(got.find("\r\nX-Field: a??X-Injected: field\r\n"), std::string::npos) << got;

    httplib::SSLClient client("127.0.0.1", tls.port());
    client.enable_server_certificate_verification(false);
    auto res = client.Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(res->has_header("X-Injected"));
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain??X-Injected: type");
    EXPECT_EQ(res->get_header_value("X-Field"), "a??X-Injected: field");
}

// The client's address as requests name it (the operators' paths compare it).
TEST(ClientAddress, IsWrittenAsText) {
    const struct {
        const char* address;
        const char* text;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},       {"0.0.0.0", "0.0.0.0"},
        {"10.200.3.255", "10.200.3.255"}, {"192.168.100.9", "192.168.100.9"},
        {"::ffff:8.80.109.1", "8.80.109.1"}, {"::1", "::1"},
        {"2001:db8::7", "2001:db8::7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        sockaddr_storage address{};
        auto* in = reinterpret_cast<sockaddr_in*>(&address);
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        if (inet_pton(AF_INET, c.address, &in->sin_addr) == 1) {
            in->sin_family = AF_INET;
        } else {
            ASSERT_EQ(inet_pton(AF_INET6, c.address, &in6->sin6_addr), 1);
            in6->sin6_family = AF_INET6;
        }
        EXPECT_EQ(clientText(reinterpret_cast<const sockaddr*>(&address)), c.text);
    }
}

// A connection whose TLS fails (plain HTTP sent to the TLS port) leaves nothing behind on its
// thread that could end the next connection there.
TEST(TlsListener, AFailedHandshakeDoesNotEndTheNextConnection) {
    HttpLimits limits;
    limits.networkThreads = 1;
    HttpServer server(limits, [](const HttpRequest&) { return Routed::now(Reply::text("ok")); },
                      {});
    auto certificate = selfSignedCertificate();
    server.start("127.0.0.1", 0, HttpServer::Tls{certificate.certPem, certificate.keyPem});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        RawConnection plain(server.port());
        ASSERT_TRUE(plain.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
        EXPECT_TRUE(plain.closedByPeer(2s));
        RawConnection tls(server.port(), true);
        ASSERT_TRUE(tls.connected());
        ASSERT_TRUE(tls.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
        EXPECT_EQ(statusOf(tls.receiveAll(500ms)), 200);
    }
}

// Sessions resume from the client's ticket, though the service keeps no session of its own.
TEST(TlsListener, AClientResumesItsSession) {
    HttpLimits limits;
    limits.networkThreads = 1;
    HttpServer server(limits, [](const HttpRequest&) { return Routed::now(Reply::text("ok")); },
                      {});
    auto certificate = selfSignedCertificate();
    server.start("127.0.0.1", 0, HttpServer::Tls{certificate.certPem, certificate.keyPem});
    SSL_SESSION* session = nullptr;
    for (int round = 0; round < 3; ++round) {
        RawConnection tls(server.port(), true, session);
        ASSERT_TRUE(tls.connected());
        ASSERT_TRUE(tls.send("GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
        // TLS 1.3 tickets follow the handshake: they have arrived with the answer.
        EXPECT_EQ(statusOf(tls.receiveAll(500ms)), 200);
        EXPECT_EQ(tls.resumed(), round > 0) << round;
        if (session) SSL_SESSION_free(session);
        session = tls.session();
        ASSERT_NE(session, nullptr);
    }
    SSL_SESSION_free(session);
}

// A long pipeline on one connection is served in turns with the other connections: a request
// that arrives on another connection just behind it is not kept waiting for all of it.
TEST(NetworkLoopTurns, ALongPipelineDoesNotKeepAnotherConnectionWaiting) {
    HttpLimits limits;
    limits.networkThreads = 1;
    std::mutex mutex;
    std::vector<std::string> taken;
    HttpServer server(
        limits,
        [&](const HttpRequest& request) {
            if (request.path == "/hold") {
                std::this_thread::sleep_for(300ms);  // the loop's thread, while the others arrive
            } else {
                std::lock_guard lock(mutex);
                taken.push_back(request.path);
            }
            return Routed::now(Reply::text("ok"));
        },
        {});
    server.start("127.0.0.1", 0, std::nullopt);
    RawConnection holder(server.port()), pipeline(server.port()), other(server.port());
    ASSERT_TRUE(holder.send("GET /hold HTTP/1.1\r\nHost: a\r\n\r\n"));
    std::this_thread::sleep_for(50ms);
    std::string burst;
    for (int i = 0; i < 500; ++i) burst += "GET /pipelined HTTP/1.1\r\nHost: a\r\n\r\n";
    ASSERT_TRUE(pipeline.send(burst));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(other.send("GET /other HTTP/1.1\r\nHost: a\r\n\r\n"));
    EXPECT_EQ(statusOf(other.receiveAll(1s)), 200);
    EXPECT_EQ(answersIn(pipeline.receiveAll(1s)).size(), 500u);
    std::lock_guard lock(mutex);
    const auto at = std::find(taken.begin(), taken.end(), "/other") - taken.begin();
    EXPECT_LT(at, 100) << "the other connection's request was taken after " << at
                       << " of the pipeline's";
}

// So is a burst of new connections: a kept-alive connection's request that arrives behind them
// is taken before most of theirs.
TEST(NetworkLoopTurns, ABurstOfNewConnectionsDoesNotKeepAnOpenOneWaiting) {
    HttpLimits limits;
    limits.networkThreads = 1;
    std::mutex mutex;
    std::vector<std::string> taken;
    HttpServer server(
        limits,
        [&](const HttpRequest& request) {
            if (request.path == "/hold") std::this_thread::sleep_for(300ms);
            std::lock_guard lock(mutex);
            taken.push_back(request.path);
            return Routed::now(Reply::text("ok"));
        },
        {});
    server.start("127.0.0.1", 0, std::nullopt);
    RawConnection open(server.port()), holder(server.port());
    ASSERT_TRUE(open.send("GET /first HTTP/1.1\r\nHost: a\r\n\r\n"));
    ASSERT_EQ(statusOf(open.receiveAll(300ms)), 200);
    ASSERT_TRUE(holder.send("GET /hold HTTP/1.1\r\nHost: a\r\n\r\n"));
    std::this_thread::sleep_for(50ms);
    std::vector<std::unique_ptr<RawConnection>> burst;
    for (int i = 0; i < 40; ++i) {
        burst.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(burst.back()->send("GET /new HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
    }
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(open.send("GET /open HTTP/1.1\r\nHost: a\r\n\r\n"));
    EXPECT_EQ(statusOf(open.receiveAll(1s)), 200);
    for (auto& c : burst) EXPECT_EQ(statusOf(c->receiveAll(1s)), 200);
    std::lock_guard lock(mutex);
    const auto at = std::find(taken.begin(), taken.end(), "/open") - taken.begin() - 2;
    EXPECT_LT(at, 20) << "the open connection's request was taken after " << at
                      << " of the new connections'";
}

// The kernel spreads new connections over the network threads blind to load; kept-alive ones
// are evened out between their requests, so neither thread serves most of them.
TEST(NetworkLoopBalance, KeptAliveConnectionsAreSpreadEvenly) {
    HttpLimits limits;
    limits.networkThreads = 2;
    std::mutex mutex;
    std::map<std::thread::id, int> served;  // last round's requests, per thread
    HttpServer server(
        limits,
        [&](const HttpRequest& request) {
            if (request.path == "/last") {
                std::lock_guard lock(mutex);
                ++served[std::this_thread::get_id()];
            }
            return Routed::now(Reply::text("ok"));
        },
        {});
    server.start("127.0.0.1", 0, std::nullopt);
    constexpr int kConnections = 64;
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < kConnections; ++i)
        open.push_back(std::make_unique<RawConnection>(server.port()));
    for (const std::string path : {"/first", "/second", "/last"}) {
        for (auto& c : open) ASSERT_TRUE(c->send("GET " + path + " HTTP/1.1\r\nHost: a\r\n\r\n"));
        for (auto& c : open) {
            std::string answer;
            for (int i = 0; i < 400 && answer.find("\r\n\r\nok") == std::string::npos; ++i)
                answer += c->receiveAll(5ms);
            ASSERT_EQ(statusOf(answer), 200) << path;
        }
    }
    const std::vector<unsigned> held = server.openConnectionsPerThread();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_LE(std::max(held[0], held[1]) - std::min(held[0], held[1]), 1u)
        << held[0] << " and " << held[1] << " connections";
    EXPECT_EQ(held[0] + held[1], static_cast<unsigned>(kConnections));
    std::lock_guard lock(mutex);
    ASSERT_EQ(served.size(), 2u);
    for (const auto& [thread, requests] : served)
        EXPECT_GE(requests, kConnections / 2 - 1) << "requests served by one thread";
}

}  // namespace
}  // namespace corvada::service::test
