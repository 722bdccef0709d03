// A forum service with an IPFS node of its own (the ipfs-node role in another process, here
// another Service on the same store): posts are pinned at the node with tokens the forum
// service issued, registrations are checked against the node's pins over the Kubo RPC API, and
// the forum service keeps no content.
#include <nlohmann/json.hpp>

#include "support/pgtestserver.h"
#include "service/ipfsgateway.h"
#include "rawclient.h"
#include "servicefixture.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

class SeparateIpfsNode : public ServiceTest {
protected:
    void SetUp() override {
        // The node and the forum service share the store (the tokens live there).
        std::string location = testsUsePostgres() ? testStoreLocation() : dir.file("shared.db");
        Options n;
        n.ipfsNode = true;
        n.dbPath = location;
        n.logRequests = false;
        node = std::make_unique<Service>(n);
        ASSERT_TRUE(node->start()) << node->lastError();
        Options o;
        o.dbPath = location;
        o.ipfsApiUrl = node->ipfsApiUrl();
        o.gatewayUrl = node->baseUrl();
        o.pinningChoice = "pinata";
        startService(o);
    }
    void TearDown() override {
        ServiceTest::TearDown();
        node.reset();
    }

    httplib::Result pinAtNode(const std::string& token, const std::string& bytes) {
        httplib::Client client(node->baseUrl());
        return client.Post("/pinning/pinFileToIPFS", {{"Authorization", "Bearer " + token}},
                           httplib::MultipartFormDataItems{{"file", bytes, "post.bin", ""}});
    }
    httplib::Result askNode(const std::string& call, const std::string& cid) {
        httplib::Client client(node->ipfsApiUrl());
        return client.Post("/api/v0/" + call + "?arg=" + cid);
    }

    corvada::test::TempDir dir;
    std::unique_ptr<Service> node;
};

TEST_F(SeparateIpfsNode, PostsArePinnedAtTheNodeAndCheckedThere) {
    TestForum forum = postingForum("NodeBackedForum");
    const std::string permitAnswer = permit(forum, machine(2));
    ASSERT_EQ(permitAnswer.rfind("pinata\n", 0), 0u) << permitAnswer;
    const std::string token = permitAnswer.substr(7);
    auto pinned = pinAtNode(token, "bytes kept by the node");
    ASSERT_TRUE(pinned);
    ASSERT_EQ(pinned->status, 200) << pinned->body;
    const std::string cid = nlohmann::json::parse(pinned->body)["IpfsHash"];
    // Single use across processes: the node spent the token the forum service issued.
    EXPECT_EQ(pinAtNode(token, "again")->status, 401);

    auto registered = registerPost(forum, machine(2), pinned->body, "kept", "node");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 200);
    EXPECT_NE(registered->body.find(cid + "\n"), std::string::npos) << registered->body;
    const long balance = *service->balance(forum.id);

    // A CID the node never pinned is refused, and costs nothing.
    const std::string unknown = addFile("never pinned anywhere", 0).cid;
    auto refused = registerPost(forum, machine(2), R"({"IpfsHash":")" + unknown + R"("})", "x", "y");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(refused->body, "");
    EXPECT_EQ(service->balance(forum.id), balance);

    // The node answers as Kubo does.
    auto listed = askNode("pin/ls", cid);
    EXPECT_EQ(listed->status, 200);
    EXPECT_TRUE(nlohmann::json::parse(listed->body)["Keys"].contains(cid)) << listed->body;
    auto notListed = askNode("pin/ls", unknown);
    EXPECT_EQ(notListed->status, 500);
    EXPECT_EQ(nlohmann::json::parse(notListed->body)["Type"], "error");
    auto stat = askNode("block/stat", cid);
    EXPECT_EQ(stat->status, 200);
    // The size of the block (a dag-pb leaf around the bytes), not of the file.
    const std::string block = ipfs::buildFileDag("bytes kept by the node", 0).blocks.front().data;
    EXPECT_EQ(nlohmann::json::parse(stat->body)["Size"], block.size());
    EXPECT_GT(block.size(), std::string("bytes kept by the node").size());

    // The forum service keeps no content: no IPFS API port, no pinning endpoint, and its
    // gateway path sends clients to the node's gateway. The node serves no forum.
    EXPECT_EQ(service->ipfsApiPort(), 0);
    EXPECT_EQ(pinToPinata(token, "elsewhere")->status, 404);
    auto moved = get("/ipfs/" + cid);
    EXPECT_EQ(moved->status, 302);
    EXPECT_EQ(moved->get_header_value("Location"), node->baseUrl() + "/ipfs/" + cid);
    EXPECT_EQ(get("/ipfs/" + cid + "%3Fformat=car%23frag")->status, 400);
    RawConnection raw(service->port());
    ASSERT_TRUE(raw.send("GET /ipfs/" + cid + "?f=\"<x>\"&g=%22 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
    EXPECT_NE(raw.receiveAll().find("\r\nLocation: " + node->baseUrl() + "/ipfs/" + cid + "?f=%22%3Cx%3E%22&g=%22\r\n"),
              std::string::npos);
    httplib::Client nodeClient(node->baseUrl());
    auto content = nodeClient.Get("/ipfs/" + cid);
    EXPECT_EQ(content->body, "bytes kept by the node");
    EXPECT_EQ(nodeClient.Post("/getcompiledIndex.php", httplib::Params{{"fid", forum.id}})->status, 404);
}

TEST_F(SeparateIpfsNode, AnUnreachableNodeFailsTheRegistrationWithoutSpending) {
    TestForum forum = postingForum("NodeDownForum1");
    const std::string token = permit(forum, machine(3)).substr(7);
    auto pinned = pinAtNode(token, "pinned before the node went away");
    ASSERT_EQ(pinned->status, 200);
    const long balance = *service->balance(forum.id);
    node->stop();
    auto res = registerPost(forum, machine(3), pinned->body, "t", "g");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(res->body, "");
    EXPECT_EQ(service->balance(forum.id), balance);
}

}  // namespace
}  // namespace corvada::service::test
