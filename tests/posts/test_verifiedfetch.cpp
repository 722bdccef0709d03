// Fetching a post from gateways that may be dead, faulty or hostile: only content that matches
// the CID is accepted, and the next gateway is tried otherwise.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ipfs/car.h"
#include "ipfs/dagbuilder.h"
#include "net/rawlistener.h"
#include "posts/pinningcheck.h"
#include "posts/verifiedfetch.h"
#include "storage/config.h"
#include "net/scopedconfig.h"
#include "support/scriptedserver.h"
#include "support/slowserver.h"

using namespace corvada;
using corvada::test::ScriptedServer;

namespace {

// Byte i is (i * 7 + seed) % 253, so two seeds give two different posts of the same size; with
// seed 1, byte 36 is (252 + 1) % 253 = 0.
std::string pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 253);
    return bytes;
}

// A gateway holding files as Kubo stores them. carSupported = false answers 400 to CAR
// requests, as a gateway that only serves files and single blocks.
class Gateway {
public:
    explicit Gateway(bool carSupported = true) : carSupported_(carSupported) {}

    // Every block of the file's DAG, its root and each leaf, gets its own route, so the gateway
    // can be asked for the whole file or for any single block.
    void add(const std::string& file, int version) {
        const ipfs::FileDag dag = ipfs::buildFileDag(file, version);
        for (const ipfs::Block& block : dag.blocks) serveCid(block.cid, block.data, file, dag);
    }
    // Answers every request for cid with these bytes, whatever format is asked for.
    void lie(const ipfs::Cid& cid, const std::string& bytes) {
        srv.on("/ipfs/" + cid.text(), ScriptedServer::Answer{200, bytes});
    }
    // The gateway's URL with "/ipfs/" appended; fetchVerifiedPost takes it as given, and
    // VerifiedPost::gateway and each passedOver entry carry it back unchanged.
    std::string prefix() const { return srv.url() + "/ipfs/"; }
    // The Accept header of each request the server received, in arrival order.
    std::vector<std::string> accepts() const {
        std::vector<std::string> out;
        for (const auto& r : srv.requests()) out.push_back(r.accept);
        return out;
    }
    // The "format" query parameter of each request, in arrival order, so a test can tell a CAR
    // request from a raw block request.
    std::vector<std::string> formats() const {
        std::vector<std::string> out;
        for (const auto& r : srv.requests()) out.push_back(r.param("format"));
        return out;
    }

    ScriptedServer srv;

private:
    // The handler picks the answer by the asked format: "raw" gets this block's own bytes; "car"
    // gets the whole DAG's CAR only for the root and only when CAR is supported, else a 400;
    // anything else gets the whole file for the root and the bare block for a leaf.
    void serveCid(const ipfs::Cid& cid, const std::string& block, const std::string& file,
                  const ipfs::FileDag& dag) {
        const std::string car = ipfs::writeCar(dag.root, dag.blocks);
        const bool isRoot = cid == dag.root;
        // Copied into a local so that the [=] lambda holds the flag by value rather than reading
        // it through this.
        const bool carSupported = carSupported_;
        srv.on("/ipfs/" + cid.text(), [=](const ScriptedServer::Request& r) {
            if (r.param("format") == "raw") return ScriptedServer::Answer{200, block};
            if (r.param("format") == "car")
                return carSupported && isRoot ? ScriptedServer::Answer{200, car}
                                              : ScriptedServer::Answer{400, "no CAR here"};
            return ScriptedServer::Answer{200, isRoot ? file : block};
        });
    }
    bool carSupported_;
};

// The server is created only to obtain a URL and then destroyed, so any request to the returned
// prefix fails at the connection.
std::string deadPrefix() {
    auto gone = std::make_unique<ScriptedServer>();
    const std::string prefix = gone->url() + "/ipfs/";
    gone.reset();  // nothing listens on its port any more
    return prefix;
}

// A PostUnavailable outcome is first reported with its lastReason, so the failing test shows why;
// std::get then throws on it, ending the test.
const VerifiedPost& served(const PostFetchOutcome& outcome) {
    if (const auto* failed = std::get_if<PostUnavailable>(&outcome))
        ADD_FAILURE() << "not served: " << failed->lastReason;
    return std::get<VerifiedPost>(outcome);
}

// Each of the four cases must be served from a single request, and only a one-chunk file under a
// version 1 CID is asked for as a raw block.
TEST(VerifiedFetch, KuboStylePostsAreRebuiltFromTheirCarOrTheirRawBlock) {
    const std::string post = pattern(666700, 1);  // a sealed 500,000-byte post, about 4/3 as Base64
    for (int version : {0, 1}) {
        for (std::size_t size : {std::size_t{900}, post.size()}) {
            SCOPED_TRACE(std::to_string(version) + "/" + std::to_string(size));
            Gateway gateway;
            const std::string file = post.substr(0, size);
            gateway.add(file, version);
            const auto outcome = fetchVerifiedPost(ipfs::fileCid(file, version), {gateway.prefix()},
                                                   networkGatewayFetch());
            EXPECT_EQ(served(outcome).bytes, file);
            EXPECT_EQ(served(outcome).gateway, gateway.prefix());
            // With version 1 and 900 bytes, the CID names the file's only block, so one raw block
            // is enough; every other CID names a root whose CAR is fetched.
            const bool rawCid = version == 1 && size == 900;
            EXPECT_EQ(gateway.formats(), std::vector<std::string>{rawCid ? "raw" : "car"});
        }
    }
}

// The first gateway fails to connect, the second lies, and the third serves the post; passedOver
// records the first two in the order they were tried.
TEST(VerifiedFetch, DeadAndLyingGatewaysArePassedOverForAGoodOne) {
    const std::string wanted = pattern(300000, 2);
    const std::string otherPost = pattern(300000, 3);  // another post of the same forum
    const ipfs::Cid cid = ipfs::fileCid(wanted, 0);
    Gateway liar, good;
    const ipfs::FileDag other = ipfs::buildFileDag(otherPost, 0);
    // The CAR declares the wanted root, but its blocks belong to the other post, so only checking
    // each block against its CID can expose it.
    liar.lie(cid, ipfs::writeCar(cid, other.blocks));  // the other post's blocks under our root
    good.add(wanted, 0);

    const auto outcome = fetchVerifiedPost(cid, {deadPrefix(), liar.prefix(), good.prefix()},
                                           networkGatewayFetch());
    const VerifiedPost& post = served(outcome);
    EXPECT_EQ(post.bytes, wanted);
    EXPECT_EQ(post.gateway, good.prefix());
    ASSERT_EQ(post.passedOver.size(), 2u);
    EXPECT_NE(post.passedOver[0].find("failed"), std::string::npos) << post.passedOver[0];
    // Each passedOver entry starts with the gateway's prefix and ": ", followed by its reason.
    EXPECT_EQ(post.passedOver[1].find(liar.prefix() + ": " + kContentMismatchText), 0u)
        << post.passedOver[1];
}

TEST(VerifiedFetch, GatewayThatNeverAnswersTimesOutAndTheNextOneServes) {
    const Config saved = config();
    Config shortWait = saved;
    // With a one-second read timeout, the mute gateway is passed over as "timed out." almost at
    // once.
    shortWait.readTimeoutSeconds = 1;
    setConfig(shortWait);
    const std::string wanted = pattern(3000, 7);
    corvada::test::RawListener mute({std::nullopt});
    Gateway good;
    good.add(wanted, 0);
    const auto outcome = fetchVerifiedPost(ipfs::fileCid(wanted, 0), {mute.url("/ipfs/"), good.prefix()},
                                           networkGatewayFetch());
    // Restored right after the fetch, before any check, so later tests run with the saved
    // settings.
    setConfig(saved);
    EXPECT_EQ(served(outcome).gateway, good.prefix());
    ASSERT_EQ(served(outcome).passedOver.size(), 1u);
    EXPECT_NE(served(outcome).passedOver[0].find("timed out."), std::string::npos);
}

// A gateway searching the network for a post it lacks sends nothing at all, for minutes: the
// answer's own short wait passes it over well before the silence limit or the post's deadline.
TEST(VerifiedFetch, GatewayThatSendsNoAnswerHeadIsPassedOverAfterItsWait) {
    // answerDeadline is 1 s while the read timeout and the post deadline are 20 s, so finishing
    // within 10 s shows that the answer wait alone passed over the silent gateway.
    corvada::test::ScopedConfig wait([](Config& cfg) {
        cfg.readTimeoutSeconds = 20;
        cfg.postDeadline = 20;
        cfg.answerDeadline = 1;
    });
    const std::string wanted = pattern(3000, 9);
    corvada::test::RawListener searching({std::nullopt});
    Gateway good;
    good.add(wanted, 0);
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = fetchVerifiedPost(ipfs::fileCid(wanted, 0), {searching.url("/ipfs/"), good.prefix()},
                                           networkGatewayFetch());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(served(outcome).gateway, good.prefix());
    ASSERT_EQ(served(outcome).passedOver.size(), 1u);
    EXPECT_NE(served(outcome).passedOver[0].find("got no answer within 1 s."), std::string::npos)
        << served(outcome).passedOver[0];
}

// A gateway that keeps sending a little can dodge the silence limit for ever; the rate floor
// and the deadline end it, and the honest gateway after it serves the post.
TEST(VerifiedFetch, TricklingGatewayIsPassedOverWithinItsDeadline) {
    // In the first case, sends every 200 ms fall below the 1000-bytes-a-second floor once the
    // one-second grace is over, long before the 60 s deadline. In the second, sends every 5 ms
    // stay above the 50-byte floor, so only the 2 s deadline can end the transfer.
    struct Case {
        const char* name;
        int minRate;
        int deadline;
        std::chrono::milliseconds every;
        const char* reason;
    } cases[] = {
        {"far too slow", 1000, 60, std::chrono::milliseconds(200), "was slower than 1000 bytes a second."},
        {"fast enough, never done", 50, 2, std::chrono::milliseconds(5), "did not finish in time."},
    };
    const std::string wanted = pattern(200000, 8);
    const ipfs::FileDag dag = ipfs::buildFileDag(wanted, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvada::test::ScopedConfig pace([&](Config& cfg) {
            cfg.minRate = c.minRate;
            cfg.rateGrace = 1;
            cfg.postDeadline = c.deadline;
        });
        // It sends the post's genuine CAR, so only its pace can be at fault, never its content.
        corvada::test::SlowServer trickler({.body = ipfs::writeCar(dag.root, dag.blocks),
                                            .announceLength = true,
                                            .sendBeforeStall = 10,
                                            .trickleEvery = c.every});
        Gateway good;
        good.add(wanted, 0);
        const auto started = std::chrono::steady_clock::now();
        const auto outcome =
            fetchVerifiedPost(dag.root, {trickler.url("/ipfs/"), good.prefix()}, networkGatewayFetch());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_EQ(served(outcome).bytes, wanted);
        EXPECT_EQ(served(outcome).gateway, good.prefix());
        ASSERT_EQ(served(outcome).passedOver.size(), 1u);
        EXPECT_NE(served(outcome).passedOver[0].find(c.reason), std::string::npos)
            << served(outcome).passedOver[0];
        // Alone, it is reported as too slow rather than as any transport failure.
        const auto alone = fetchVerifiedPost(dag.root, {trickler.url("/ipfs/")}, networkGatewayFetch());
        // In both cases the lone trickler's failure is classed as TooSlow.
        ASSERT_TRUE(std::holds_alternative<PostUnavailable>(alone));
        EXPECT_EQ(std::get<PostUnavailable>(alone).why, GatewayFailure::TooSlow);
    }
}

// For both CID versions, neither the other post's plain bytes nor its own well-formed CAR may pass
// as the wanted post; the reason must begin with kContentMismatchText.
TEST(VerifiedFetch, SwappedPostIsNeverAcceptedInAnyForm) {
    const std::string wanted = pattern(5000, 4);
    const std::string otherPost = pattern(5000, 5);
    for (int version : {0, 1}) {
        const ipfs::Cid cid = ipfs::fileCid(wanted, version);
        const ipfs::FileDag other = ipfs::buildFileDag(otherPost, version);
        // As plain bytes (also what a raw block request gets), and as the other post's own CAR.
        for (const std::string& answer : {otherPost, ipfs::writeCar(other.root, other.blocks)}) {
            Gateway liar;
            liar.lie(cid, answer);
            const auto outcome = fetchVerifiedPost(cid, {liar.prefix()}, networkGatewayFetch());
            const auto* failed = std::get_if<PostUnavailable>(&outcome);
            ASSERT_NE(failed, nullptr) << version;
            EXPECT_EQ(failed->lastReason.find(kContentMismatchText), 0u) << failed->lastReason;
        }
    }
}

// A gateway that sends the plain file whatever is asked (no CAR, no single blocks): every layout
// the publisher accepts is read back from it, and another post under the same CID is not.
TEST(VerifiedFetch, EveryLayoutThePublisherAcceptsReadsFromAPlainFileGateway) {
    const std::string sealed = pattern(600000, 10);  // three chunks
    const std::string oneChunk = pattern(2000, 11);
    std::vector<std::pair<ipfs::Cid, std::string>> posts;
    for (const ipfs::DagLayout layout :
         {ipfs::DagLayout{0, false}, ipfs::DagLayout{1, true}, ipfs::DagLayout{1, false}, ipfs::DagLayout{0, true}}) {
        posts.emplace_back(ipfs::streamedFileCid(sealed, layout), sealed);
        posts.emplace_back(ipfs::streamedFileCid(oneChunk, layout), oneChunk);
    }
    // The loop walks a copy, because it appends to posts and would otherwise invalidate its own
    // iteration.
    for (auto [cid, file] : std::vector(posts)) {
        cid.version = cid.version == 0 ? 1 : 0;  // the same DAG's other version ("bafybei..." of a "Qm...")
        // Only dag-pb CIDs are given a twin under the other version; a CID of any other codec
        // stays single.
        if (cid.codec == ipfs::kDagPbCodec) posts.emplace_back(cid, file);
    }
    for (const auto& [cid, file] : posts) {
        SCOPED_TRACE(cid.text());
        // Every CID tested must also pass the check made at publishing.
        ASSERT_TRUE(isCidOfFile(cid.text(), file)) << "accepted when publishing";
        Gateway plain, swapped;
        // This gateway answers the whole file to every request, so the fetch has to verify the
        // post from the plain file alone.
        plain.lie(cid, file);
        EXPECT_EQ(served(fetchVerifiedPost(cid, {plain.prefix()}, networkGatewayFetch())).bytes, file);
        // One extra byte changes the content, so the same CID must no longer accept it.
        swapped.lie(cid, file + " ");
        EXPECT_TRUE(std::holds_alternative<PostUnavailable>(
            fetchVerifiedPost(cid, {swapped.prefix()}, networkGatewayFetch())));
    }
}

// CAR requests get a 400 here, so the fetch falls back to asking for each block by itself.
TEST(VerifiedFetch, GatewayWithoutCarIsAskedBlockByBlock) {
    const std::string wanted = pattern(700000, 6);
    Gateway plain(false);
    plain.add(wanted, 0);
    const auto outcome =
        fetchVerifiedPost(ipfs::fileCid(wanted, 0), {plain.prefix()}, networkGatewayFetch());
    EXPECT_EQ(served(outcome).bytes, wanted);
    // The CAR request, then the root and its three leaves one by one.
    EXPECT_EQ(plain.formats(), (std::vector<std::string>{"car", "raw", "raw", "raw", "raw"}));
    // These are the exact Accept headers expected for a CAR request and for a raw block request.
    const std::string car = "application/vnd.ipld.car; version=1; order=dfs; dups=n";
    const std::string raw = "application/vnd.ipld.raw";
    EXPECT_EQ(plain.accepts(), (std::vector<std::string>{car, raw, raw, raw, raw}));
}

// The dead gateway fails first and the empty one answers 404 last; the outcome reports that last
// reason and its gateway, and counts both gateways tried.
TEST(VerifiedFetch, WhenAllFailTheLastReasonIsReported) {
    const ipfs::Cid cid = ipfs::fileCid("never stored", 0);
    Gateway empty;
    const auto outcome = fetchVerifiedPost(cid, {deadPrefix(), empty.prefix()}, networkGatewayFetch());
    const auto* failed = std::get_if<PostUnavailable>(&outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->lastReason, "Unexpected response status code: 404");
    EXPECT_EQ(failed->why, GatewayFailure::NotFound);
    EXPECT_EQ(failed->lastGateway, empty.prefix());
    EXPECT_EQ(failed->gatewaysTried, 2);

    // A gateway that cannot be reached at all is classed as Unreachable.
    const std::string dead = deadPrefix();
    const auto unreached = fetchVerifiedPost(cid, {dead}, networkGatewayFetch());
    ASSERT_TRUE(std::holds_alternative<PostUnavailable>(unreached));
    EXPECT_EQ(std::get<PostUnavailable>(unreached).why, GatewayFailure::Unreachable);
    EXPECT_EQ(std::get<PostUnavailable>(unreached).lastGateway, dead);
}

// One byte more than kPostLimits.maxBlockBytes is enough for the answer to be refused for its
// size.
TEST(VerifiedFetch, OversizedAnswersAreCutOff) {
    const ipfs::Cid cid = ipfs::fileCid("small", 1);
    Gateway flood;
    flood.lie(cid, std::string(ipfs::kPostLimits.maxBlockBytes + 1, 'x'));
    const auto outcome = fetchVerifiedPost(cid, {flood.prefix()}, networkGatewayFetch());
    const auto* failed = std::get_if<PostUnavailable>(&outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->lastReason, "The gateway's answer is larger than any post can be");
}

// Entries are trimmed of spaces; empty pieces and a repeat of the primary are dropped, and the
// order is kept.
TEST(GatewayList, PrimaryFirstThenTheFallbacksTrimmedWithoutRepeats) {
    EXPECT_EQ(gatewayList("https://a/ipfs/", ""), std::vector<std::string>{"https://a/ipfs/"});
    EXPECT_EQ(gatewayList("https://a/ipfs/", " https://b/ipfs/ ,,https://a/ipfs/, https://c/ipfs/,"),
              (std::vector<std::string>{"https://a/ipfs/", "https://b/ipfs/", "https://c/ipfs/"}));
}

}  // namespace
