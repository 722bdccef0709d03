// Clients an internet-facing host meets: slow, silent, oversized, ambiguous, half-closed and
// too many at once. Every case uses its own raw connections to a loopback service.
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "rawclient.h"
#include "servicefixture.h"

namespace corvada::service::test {
namespace {

using namespace std::chrono_literals;

const std::string kFeeRequest = "GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

class HostileClients : public ServiceTest {
protected:
    // A plain request with a short patience: a service held by other clients fails it.
    httplib::Result quickFee() {
        httplib::Client client(service->baseUrl());
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(5, 0);
        return client.Get("/minfee.txt");
    }
};

TEST_F(HostileClients, SlowAndSilentClientsDoNotDelayOthers) {
    Options o;
    o.maxConnectionsPerClient = 0;  // every test client shares the loopback address
    o.headTimeoutSeconds = 600;
    o.idleTimeoutSeconds = 600;
    startService(o);
    std::vector<std::unique_ptr<RawConnection>> trickling, silent;
    for (int i = 0; i < 200; ++i) {
        trickling.push_back(std::make_unique<RawConnection>(service->port()));
        ASSERT_TRUE(trickling.back()->send("G"));
    }
    for (int i = 0; i < 64; ++i) silent.push_back(std::make_unique<RawConnection>(service->port()));
    for (int round = 0; round < 3; ++round) {
        for (auto& c : trickling) c->send("E");
        auto res = quickFee();
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->body, "100");
    }
}

TEST_F(HostileClients, SlowHeadsAndIdleConnectionsAreClosed) {
    Options o;
    o.headTimeoutSeconds = 1;
    o.idleTimeoutSeconds = 1;
    startService(o);
    RawConnection trickler(service->port()), idle(service->port()), prompt(service->port());
    ASSERT_TRUE(prompt.send(kFeeRequest));
    EXPECT_EQ(statusOf(prompt.receiveAll(2s)), 200);
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i) {
        trickler.send("G");  // never silent, never a whole head
        closed = trickler.closedByPeer(200ms);
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(idle.closedByPeer(10s));
}

TEST_F(HostileClients, OversizedHeadsGet431WithMemoryBounded) {
    long long before = residentBytes();
    RawConnection endless(service->port());
    ASSERT_TRUE(endless.send("GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    const std::string lines = [] {
        std::string line = "X-Filler: " + std::string(1000, 'a') + "\r\n", block;
        for (int i = 0; i < 64; ++i) block += line;
        return block;
    }();
    for (std::size_t sent = 0; sent < 64u * 1024u * 1024u && endless.send(lines);)
        sent += lines.size();  // the service stops reading long before 64 MB
    EXPECT_EQ(statusOf(endless.receiveAll(5s)), 431);
    EXPECT_LT(residentBytes() - before, 16ll * 1024 * 1024);

    // One field just above the limit: within the connection's memory, but still too large.
    RawConnection justOver(service->port());
    justOver.send("GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " +
                  std::string(options.maxHeadBytes, 'a') + "\r\n\r\n");
    EXPECT_EQ(statusOf(justOver.receiveAll(5s)), 431);

    std::string many = "GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 150; ++i) many += "X-Field-" + std::to_string(i) + ": 1\r\n";
    RawConnection crowded(service->port());
    crowded.send(many + "\r\n");
    std::string answer = crowded.receiveAll(5s);
    EXPECT_EQ(statusOf(answer), 431);
    EXPECT_NE(answer.find("Too many header fields"), std::string::npos);
}

TEST_F(HostileClients, AmbiguousFramingIsRefusedAndTheConnectionClosed) {
    const std::string head = "POST /addQuibs2Forum.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string body = "fid=UnknownForum12&kc=QBNOSUCHCODE";
    const std::string length = std::to_string(body.size());
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    const std::string chunked = size + ("\r\n" + body + "\r\n0\r\n\r\n");
    struct Case {
        std::string name, framing, body;
        int status;
    } cases[] = {
        {"two lengths", "Content-Length: " + length + "\r\nContent-Length: 5\r\n", body, 400},
        {"length and chunked",
         "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n", chunked, 400},
        {"chunked and length",
         "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n", chunked, 400},
        {"unknown coding", "Transfer-Encoding: gzip, chunked\r\n", chunked, 400},
        {"length list", "Content-Length: " + length + ", " + length + "\r\n", body, 400},
        {"same length twice",
         "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n", body, 200},
        {"chunked alone", "Transfer-Encoding: chunked\r\n", chunked, 200},
    };
    for (const auto& c : cases) {
        RawConnection connection(service->port());
        // A second request rides behind the first: after a refusal it must not be served.
        connection.send(head + c.framing + "\r\n" + c.body +
                        "GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        std::string answer = connection.receiveAll(3s);
        EXPECT_EQ(statusOf(answer), c.status) << c.name << "\n" << answer;
        if (c.status == 400) {
            EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << c.name;
        }
    }
}

TEST_F(HostileClients, ChunkedBodyAboveTheLimitGets413) {
    Options o;
    o.maxBodyBytes = 4096;
    startService(o);
    RawConnection connection(service->port());
    connection.send("POST /joinForum.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\n"
                    "Transfer-Encoding: chunked\r\n\r\n");
    const std::string chunk = "1000\r\n" + std::string(4096, 'e') + "\r\n";  // 4 KiB each
    connection.send(chunk + chunk + "0\r\n\r\n");
    std::string answer = connection.receiveAll(3s);
    EXPECT_EQ(statusOf(answer), 413) << answer;
    EXPECT_NE(answer.find("The request body is too large"), std::string::npos);
}

TEST_F(HostileClients, HalfClosedClientIsAnswered) {
    RawConnection connection(service->port());
    connection.send("GET /minfee.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    connection.closeSending();
    std::string answer = connection.receiveAll(3s);
    EXPECT_EQ(statusOf(answer), 200) << answer;
    EXPECT_EQ(answer.substr(answer.size() - 3), "100");
}

// Both limits count the connections of every network thread together.
TEST_F(HostileClients, ConnectionLimitsHoldAcrossNetworkThreads) {
    struct Case {
        const char* name;
        unsigned total, perClient;
    };
    for (const Case& c : {Case{"per client address", 4096, 4}, Case{"in all", 4, 0}}) {
        SCOPED_TRACE(c.name);
        Options o;
        o.maxConnections = c.total;
        o.maxConnectionsPerClient = c.perClient;
        o.threads = 4;
        startService(o);
        // Each held connection is answered first, so it is known to be admitted before the
        // next one connects (network threads accept from their own queues, in no common order).
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<RawConnection>(service->port()));
            held.back()->send(kFeeRequest);
            ASSERT_EQ(statusOf(held.back()->receiveAll(200ms)), 200);
        }
        for (int i = 0; i < 4; ++i) {  // whichever thread takes it
            RawConnection over(service->port());
            EXPECT_TRUE(over.closedByPeer(5s));
        }
        held.pop_back();
        // The slot frees asynchronously (on a loaded machine, after a while): refused attempts
        // come back at once, so the patience is counted in time, not in attempts.
        bool served = false;
        for (auto until = std::chrono::steady_clock::now() + 10s;
             !served && std::chrono::steady_clock::now() < until;) {
            RawConnection again(service->port());
            again.send(kFeeRequest);
            served = statusOf(again.receiveAll(1s)) == 200;
            if (!served) std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(served);
    }
}

TEST_F(HostileClients, RepeatedQueryFieldsAreRefusedEvenWhenIdentical) {
    auto res = get("/checkNewForum.php?k=QB1&f=FreeForumId12&t=nonce&t=nonce");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, "Field \"t\" is given more than once");
}

}  // namespace
}  // namespace corvada::service::test
