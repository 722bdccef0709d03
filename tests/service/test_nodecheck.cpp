// A forum service with an IPFS node of its own, against nodes that misbehave: down, slow,
// trickling, or lying about what they hold. Nothing is spent unless the node shows the
// content, and a node's slowness holds only the registrations that wait for it.
#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <future>
#include <map>

#include "ipfs/dagbuilder.h"
#include "ipfs/multibase.h"
#include "scriptednode.h"
#include "service/nodeclient.h"
#include "service/pincheck.h"
#include "servicefixture.h"

namespace corvada::service::test {
namespace {

// With one raw chunk the CID's root block is these bytes, so a node's block/get answer can be
// compared with kContent itself.
const std::string kContent = "a post the node should hold";
// One raw chunk: the root block is the content itself.
const std::string kCid = ipfs::fileCid(kContent, 1).text();
// A CID of other content, for a node whose pin list names the wrong thing.
const std::string kOtherCid = ipfs::fileCid("something else", 1).text();

// The pin/ls JSON a node gives when it holds cid as a recursive pin.
std::string pinList(const std::string& cid) {
    return R"({"Keys":{")" + cid + R"(":{"Type":"recursive"}}})";
}

// A node that answers pin/ls with pins and block/get with block.
ScriptedNode::Script answering(std::string pins, std::string block) {
    // Only kCid is known. pin/ls is matched by prefix, so parameters after arg do not matter,
    // block/get must match exactly, and any other path gets 404.
    return [pins, block](ScriptedNode&, int fd, const std::string& path) {
        if (path.rfind("/api/v0/pin/ls?arg=" + kCid, 0) == 0) ScriptedNode::answer(fd, 200, pins);
        else if (path == "/api/v0/block/get?arg=" + kCid) ScriptedNode::answer(fd, 200, block);
        else ScriptedNode::answer(fd, 404, "");
    };
}

// SetUp starts no service, so each test starts one itself, pointed at its own scripted node.
class NodeCheck : public ServiceTest {
protected:
    void SetUp() override {}
    // The deadline, 2 s unless given, bounds every exchange the service has with the node.
    void startWithNode(const std::string& url, unsigned deadlineSeconds = 2) {
        Options o;
        o.ipfsApiUrl = url;
        o.ipfsNodeDeadlineSeconds = deadlineSeconds;
        o.pinningChoice = "infura";
        startService(o);
    }
    // Sends kCid as a pinning answer ({"Hash":...}) from the given member's machine.
    httplib::Result registerCid(const TestForum& forum, int member) {
        return registerPost(forum, machine(member), R"({"Hash":")" + kCid + R"("})", "t", "g");
    }
};

TEST_F(NodeCheck, AHonestNodeLetsThePostBeRegisteredAndPaidFor) {
    ScriptedNode node(answering(pinList(kCid), kContent));
    startWithNode(node.url());
    TestForum forum = postingForum("HonestNodeForum");
    const long balance = *service->balance(forum.id);
    auto res = registerCid(forum, 3);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->get_header_value("X-Corvada-Refusal");
    EXPECT_NE(res->body.find(kCid), std::string::npos);
    // The registration costs 100, taken only once the node shows both pin and block.
    EXPECT_EQ(*service->balance(forum.id), balance - 100);
}

TEST_F(NodeCheck, ANodeThatIsDownSlowTricklingOrLyingIsRefusedAndNothingIsSpent) {
    // Holds the connection for 60 s, well past the 2 s deadline, without answering.
    const auto holds = [](ScriptedNode& node, int, const std::string&) { node.pause(std::chrono::seconds(60)); };
    // Sends one byte every 2 s. Each byte comes within the deadline, but the whole answer never
    // does, and the loop stops once pause returns false.
    const auto trickles = [](ScriptedNode& node, int fd, const std::string&) {
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 60\r\n\r\n" + pinList(kCid);
        for (char c : answer) {
            ScriptedNode::sendBytes(fd, std::string(1, c));
            if (!node.pause(std::chrono::seconds(2))) return;
        }
    };
    // 503 when the node is unreachable or faulty; 502 when it answers but contradicts what was
    // asked.
    struct Case {
        const char* name;
        ScriptedNode::Script script;  // empty: no node listens
        int status;
    } cases[] = {
        {"down", {}, 503},
        {"slow", holds, 503},
        {"trickling", trickles, 503},
        {"names another CID", answering(pinList(kOtherCid), kContent), 502},
        {"empty pin list", answering(R"({"Keys":{}})", kContent), 502},
        {"block that is not the CID's", answering(pinList(kCid), "forged content"), 502},
        {"not Kubo's answer", answering("pinned!", kContent), 502},
        {"pin/ls fails inside the node",
         [](ScriptedNode&, int fd, const std::string&) {
             // A 500 whose message is about the node's own fault, not about the pin, counts as a
             // fault (503), not as a lie.
             ScriptedNode::answer(fd, 500, R"({"Message":"failed to load pins: leveldb: closed","Code":0,"Type":"error"})");
         },
         503},
        {"block/get fails inside the node",
         [](ScriptedNode& node, int fd, const std::string& path) {
             if (path.rfind("/api/v0/block/get", 0) == 0) ScriptedNode::answer(fd, 500, "internal error");
             else answering(pinList(kCid), kContent)(node, fd, path);
         },
         503},
    };
    // A fresh node and service for each case, so nothing carries over between them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty script starts no node; the service is pointed at an address where nothing
        // listens.
        std::unique_ptr<ScriptedNode> node = c.script ? std::make_unique<ScriptedNode>(c.script) : nullptr;
        startWithNode(node ? node->url() : ScriptedNode::unreachableUrl());
        TestForum forum = postingForum("MisbehavingNode1");
        const long balance = *service->balance(forum.id);
        const auto started = std::chrono::steady_clock::now();
        auto res = registerCid(forum, 3);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // However it fails, a refusal has an empty body and the refusal header, leaves the balance
        // alone, and leaves the CID out of the index.
        EXPECT_EQ(res->body, "");
        EXPECT_NE(res->get_header_value("X-Corvada-Refusal").find("nothing was spent"), std::string::npos);
        EXPECT_EQ(*service->balance(forum.id), balance);
        // The deadline (2 s) covers the whole exchange, however the node dribbles.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(index(forum, machine(3)).find(kCid), std::string::npos);
    }
}

// An independent node writes CIDv1 in base58btc ("zb2rh...", "zdj7..."): every form registers,
// stored as its canonical text, and a second form of the same content is the same post.
TEST_F(NodeCheck, EveryFormOfACidRegistersAsItsCanonicalText) {
    // Version 1 raw leaf, whose canonical text the base58 case below is compared against.
    const ipfs::Cid raw = ipfs::fileCid(kContent, 1);
    // Built with 0, the root is a CIDv0. dagAsV1 takes the same hash as version 1, a second
    // spelling of the same content.
    const ipfs::FileDag dag = ipfs::buildFileDag("a post in Kubo's default DAG", 0);
    ipfs::Cid dagAsV1 = dag.root;
    dagAsV1.version = 1;
    // The service asks in canonical text; the node knows no other spelling.
    const std::map<std::string, std::string> blocks{
        {raw.text(), kContent}, {dag.root.text(), dag.blocks.front().data}, {dagAsV1.text(), dag.blocks.front().data}};
    // The node knows only canonical texts. The "&" in the pin/ls prefix makes arg end exactly at
    // the CID, and every other request gets a not-pinned error.
    ScriptedNode node([blocks](ScriptedNode&, int fd, const std::string& path) {
        for (const auto& [cid, block] : blocks) {
            if (path.rfind("/api/v0/pin/ls?arg=" + cid + "&", 0) == 0) return ScriptedNode::answer(fd, 200, pinList(cid));
            if (path == "/api/v0/block/get?arg=" + cid) return ScriptedNode::answer(fd, 200, block);
        }
        ScriptedNode::answer(fd, 500, R"({"Message":"path is not pinned","Code":0,"Type":"error"})");
    });
    startWithNode(node.url());
    // "z" is the multibase prefix for base58btc, put before the CID's bytes.
    const auto base58 = [](const ipfs::Cid& cid) { return "z" + ipfs::base58btcEncode(cid.bytes()); };
    const auto hashAnswer = [](const std::string& cid) { return R"({"Hash":")" + cid + R"("})"; };
    struct Case {
        std::string written, stored, sameContent;
    } cases[] = {
        {base58(raw), raw.text(), raw.text()},
        {base58(dagAsV1), dagAsV1.text(), dag.root.text()},
        {dag.root.text(), dag.root.text(), base58(dagAsV1)},
    };
    // Checks that the built forms really begin as independent nodes write them.
    EXPECT_EQ(cases[0].written.substr(0, 5), "zb2rh");
    EXPECT_EQ(cases[1].written.substr(0, 4), "zdj7");
    int forums = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        TestForum forum = postingForum("CidFormsForum" + std::to_string(++forums));
        const long balance = *service->balance(forum.id);
        auto res = registerPost(forum, machine(2), hashAnswer(c.written), "t", "g");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << res->get_header_value("X-Corvada-Refusal");
        EXPECT_NE(res->body.find("\n" + c.stored + "\n"), std::string::npos) << res->body;
        // A non-canonical spelling must be rewritten, never stored as sent.
        if (c.written != c.stored) {
            EXPECT_EQ(res->body.find(c.written), std::string::npos);
        }
        // Another member sends a different spelling of the same content. It is refused as a
        // duplicate and costs nothing, so only one charge of 100 remains.
        auto again = registerPost(forum, machine(3), hashAnswer(c.sameContent), "t", "g");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 403);
        EXPECT_EQ(again->get_header_value("X-Corvada-Refusal"), "this content is already registered in the forum");
        EXPECT_EQ(*service->balance(forum.id), balance - 100);
    }
}

// A node that answers only once released is set true, or once pause returns false; the 30 s
// deadline keeps the waiting registrations from timing out first.
TEST_F(NodeCheck, ASlowNodeHoldsOnlyTheRegistrationsThatWaitForIt) {
    std::atomic<bool> released{false};
    ScriptedNode node([&](ScriptedNode& n, int fd, const std::string& path) {
        while (!released && n.pause(std::chrono::milliseconds(20))) {}
        answering(pinList(kCid), kContent)(n, fd, path);
    });
    startWithNode(node.url(), 30);
    TestForum forum = postingForum("SlowNodeForum01");
    // As many registrations as there are store writers wait for the node.
    std::vector<std::future<httplib::Result>> waiting;
    // One registration for each store writer, so every writer could be waiting for the node at
    // once.
    for (int i = 0; i < options.storeWriters; ++i)
        waiting.push_back(std::async(std::launch::async, [&] { return registerCid(forum, 2); }));
    while (node.requests() < options.storeWriters) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Meanwhile other members' writes are answered, and a non-member is refused without a
    // question to the node.
    EXPECT_EQ(join(forum, machine(4), forum.viewerCred()), md5(std::string(kTime) + defaults::kJoinSalt));
    // A top-up write must go through while all those registrations wait.
    auto topUp = post("/addQuibs2Forum.php", {{"fid", forum.id}, {"kc", service->mintQuibs(500)}});
    ASSERT_TRUE(topUp);
    EXPECT_NE(topUp->body.find("500"), std::string::npos) << topUp->body;
    EXPECT_EQ(permit(forum, machine(3)), "infura\n-");
    // Machine 9 is not a member. It is refused with 403, and the unchanged request count below
    // shows the node was never asked.
    auto stranger = registerCid(forum, 9);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 403);
    EXPECT_EQ(node.requests(), options.storeWriters);
    // A zero wait tells whether a future is ready without blocking; none may be while the node
    // still holds them.
    for (auto& w : waiting)
        EXPECT_EQ(w.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered before the node";

    released = true;
    int registered = 0;
    for (auto& w : waiting) {
        auto res = w.get();
        ASSERT_TRUE(res);
        // All send the same CID, so exactly one registers and the rest are refused as duplicates.
        registered += res->status == 200;  // the same CID: one registers, the others are duplicates
    }
    EXPECT_EQ(registered, 1);
}

TEST_F(NodeCheck, RegistrationsBeyondTheNodesQueueAreRefusedAtOnce) {
    std::atomic<bool> released{false};
    ScriptedNode node([&](ScriptedNode& n, int fd, const std::string& path) {
        while (!released && n.pause(std::chrono::milliseconds(20))) {}
        answering(pinList(kCid), kContent)(n, fd, path);
    });
    Options o;
    o.ipfsApiUrl = node.url();
    // One node thread; by the option's comment, 16 may wait. Of 20 sent, exactly 4 must be
    // refused.
    o.ipfsNodeThreads = 1;  // 16 registrations may wait in all
    o.ipfsNodeDeadlineSeconds = 60;
    o.pinningChoice = "infura";
    startService(o);
    TestForum forum = postingForum("BusyNodeForum01");
    std::vector<std::future<httplib::Result>> sent;
    for (int i = 0; i < 20; ++i)
        sent.push_back(std::async(std::launch::async, [&] { return registerCid(forum, 2); }));
    // The refused ones come back while the node still holds the first.
    const auto answered = [&] {
        return std::count_if(sent.begin(), sent.end(), [](auto& s) {
            return s.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    };
    // Polls for up to about 5 s until four answers have come back.
    for (int i = 0; i < 250 && answered() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a fifth, which must not come
    ASSERT_EQ(answered(), 4);
    // The ready futures are the refused ones; get() leaves them invalid for the loop below.
    for (auto& s : sent) {
        if (s.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        auto res = s.get();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 503);
        EXPECT_EQ(res->get_header_value("X-Corvada-Refusal"), "too many registrations wait for the IPFS node");
    }
    released = true;
    // Only the futures not yet taken remain valid; each is a 200 or a duplicate refusal, never
    // 503.
    for (auto& s : sent) {
        if (!s.valid()) continue;
        auto res = s.get();
        ASSERT_TRUE(res);
        EXPECT_NE(res->status, 503);
    }
}

// readPinList maps the node's answer to a verdict. A 500 saying not pinned means NotPinned. Other
// 500s, plain text, or 502 mean Faulty. A 200 that names another spelling, lists keys as an array,
// or is empty is Untrusted, as is an unexpected status.
TEST(NodeAnswer, PinListsMustNameTheAskedCid) {
    const std::string v0 = ipfs::fileCid(kContent, 0).text();
    struct Case {
        std::string cid;
        int status;
        std::string body;
        PinCheck::Verdict verdict;
    } cases[] = {
        {v0, 200, pinList(v0), PinCheck::Verdict::Pinned},
        {v0, 500, R"({"Message":"not pinned","Code":0,"Type":"error"})", PinCheck::Verdict::NotPinned},
        {v0, 500, R"({"Message":"path '/ipfs/)" + v0 + R"(' is not pinned","Code":0,"Type":"error"})",
         PinCheck::Verdict::NotPinned},
        // The node's own faults say nothing about the pin.
        {v0, 500, R"({"Message":"context deadline exceeded","Code":0,"Type":"error"})", PinCheck::Verdict::Faulty},
        {v0, 500, "Internal Server Error", PinCheck::Verdict::Faulty},
        {v0, 502, R"({"Message":"not pinned","Type":5})", PinCheck::Verdict::Faulty},
        {v0, 200, pinList(ipfs::fileCid(kContent, 1).text()), PinCheck::Verdict::Untrusted},
        {v0, 200, R"({"Keys":[")" + v0 + R"("]})", PinCheck::Verdict::Untrusted},
        {v0, 200, "", PinCheck::Verdict::Untrusted},
        {v0, 403, R"({"Message":"x"})", PinCheck::Verdict::Untrusted},
    };
    for (const auto& c : cases) EXPECT_EQ(readPinList(c.cid, c.status, c.body).verdict, c.verdict) << c.body;
}

// postToNode gets a 32-byte body limit, so the 40-byte bodies are too large, sized or not.
TEST(NodeAnswer, ChunkedAndSizedAnswersAreReadWholeAndBrokenOnesRefused) {
    using Outcome = NodeReply::Outcome;
    struct Case {
        std::string wire;  // written by the node, which then closes the connection
        Outcome outcome;
        std::string body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", Outcome::Answered, "ok"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
         Outcome::Answered, "abcde"},
        {"HTTP/1.0 500 X\r\n\r\nuntil close", Outcome::Answered, "until close"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", Outcome::Malformed, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", Outcome::Malformed, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", Outcome::Malformed, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n" + std::string(40, 'x'), Outcome::Malformed, ""},
        {"HTTP/1.0 200 OK\r\n\r\n" + std::string(40, 'x'), Outcome::Malformed, ""},  // too large, unsized
        {"SSH-2.0\r\n\r\n", Outcome::Malformed, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2", Outcome::Malformed, ""},
        {"", Outcome::Unreachable, ""},
    };
    const auto ask = [](const std::string& url) {
        return postToNode(url, "/api/v0/version", std::chrono::steady_clock::now() + std::chrono::seconds(5), 32);
    };
    for (const auto& c : cases) {
        // The node writes the wire bytes and closes. Bytes after Content-Length are ignored, chunk
        // extensions are skipped, and an unsized HTTP/1.0 body runs to the close.
        ScriptedNode node([&](ScriptedNode&, int fd, const std::string&) { ScriptedNode::sendBytes(fd, c.wire); });
        NodeReply reply = ask(node.url());
        EXPECT_EQ(reply.outcome, c.outcome) << c.wire << ": " << reply.error;
        EXPECT_EQ(reply.body, c.body) << c.wire;
    }
    EXPECT_EQ(ask(ScriptedNode::unreachableUrl()).outcome, Outcome::Unreachable);
    {  // the node is asked directly, whatever proxy the environment names
        ScriptedNode node([](ScriptedNode&, int fd, const std::string&) { ScriptedNode::answer(fd, 200, "direct"); });
        const std::string proxy = ScriptedNode::unreachableUrl();
        ::setenv("http_proxy", proxy.c_str(), 1);
        const NodeReply reply = ask(node.url());
        ::unsetenv("http_proxy");
        EXPECT_EQ(reply.body, "direct") << reply.error;
    }
    // Only http with a host, a numeric port and at most a "/" path is a node API URL. https, other
    // paths, a missing host and a non-numeric port are refused.
    EXPECT_TRUE(isNodeApiUrl("http://10.0.0.9:5001"));
    EXPECT_TRUE(isNodeApiUrl("http://[::1]:5001/"));
    for (const char* bad : {"https://node:5001", "http://node:5001/api", "http://:5001", "http://node:port"})
        EXPECT_FALSE(isNodeApiUrl(bad)) << bad;
}

}  // namespace
}  // namespace corvada::service::test
