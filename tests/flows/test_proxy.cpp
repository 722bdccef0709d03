// The network path: with a proxy set, every request of a member's journey (the service, the
// pinning service, the gateway) goes through it, and with socks5h no host name is resolved on
// this computer; with none set, nothing does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <variant>

#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "ipfs/cid.h"
#include "net/proxysettings.h"
#include "net/transport.h"
#include "posts/indexflow.h"
#include "posts/publishedpost.h"
#include "posts/publishflow.h"
#include "posts/verifiedfetch.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "support/recordingproxy.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;
using corvada::test::RecordingProxy;

namespace {

const std::string kForum = "ProxiedForum123";

// Creates a forum, lets two more members join, publishes a post, refreshes the index and
// fetches the post back from the gateway: every kind of request the client makes.
void journey(FlowService& s) {
    const std::string home = s.newProgramFolder();
    NewForum forum{home, machineId(1), kForum, s.mint(), 100, 14};
    ASSERT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
    const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 posts}"});
    ASSERT_TRUE(std::holds_alternative<create::Created>(created)) << created.index();
    ASSERT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
    const std::string role = editorRoleHash(forumPasswordHash(home, kForum).value());
    for (int m = 2; m <= 3; ++m)
        ASSERT_TRUE(std::holds_alternative<join::Joined>(
            sendJoinRequest({"", kForum, s.mint(), role, machineId(m), unixTimeText()})));
    test::spit(home + "draft.rtf", "{\\rtf1 Through the proxy}");
    const PublishOutcome published =
        publishDraft({home, kForum, machineId(1), home + "draft.rtf", "Proxied", "news,"});
    ASSERT_TRUE(std::holds_alternative<publish::Published>(published)) << published.index();
    const RefreshOutcome refreshed = fetchForumIndex(home, kForum, machineId(1));
    ASSERT_TRUE(std::holds_alternative<refresh::Refreshed>(refreshed));
    const auto cids = indexContentIds(refreshedIndex(std::get<refresh::Refreshed>(refreshed), home, kForum));
    ASSERT_EQ(cids.size(), 1u);
    const auto fetched = fetchVerifiedPost(ipfs::parseCid(cids[0]).value(), {config().gatewayPrefix},
                                           networkGatewayFetch());
    ASSERT_TRUE(std::holds_alternative<VerifiedPost>(fetched)) << std::get<PostUnavailable>(fetched).lastReason;
}

std::string renamed(const std::string& url) {
    const std::string loopback = "127.0.0.1";
    const std::size_t at = url.find(loopback);
    return at == std::string::npos ? url : url.substr(0, at) + "service.test" + url.substr(at + loopback.size());
}

// Points every address at "service.test", a name only the proxy knows, and routes through it.
void throughProxy(const std::string& proxy) {
    Config c = config();
    for (std::string* url : {&c.serviceHost, &c.webSite, &c.pinataApi, &c.infuraApi, &c.gatewayPrefix})
        *url = renamed(*url);
    c.proxy = proxy;
    setConfig(c);
}

std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST(Proxy, EveryRequestOfAJourneyGoesThroughTheProxyAndNamesStayWithIt) {
    struct Case {
        RecordingProxy::Kind kind;
        std::vector<std::string> ways;  // how the proxy may be asked
    } cases[] = {
        {RecordingProxy::Kind::Http, {"GET", "POST"}},  // plain http targets go in absolute form
        {RecordingProxy::Kind::Socks5, {"name"}},       // socks5h: never an address resolved here
    };
    for (const Case& c : cases) {
        RecordingProxy proxy(c.kind, {{"service.test", "127.0.0.1"}});
        SCOPED_TRACE(proxy.url());
        FlowService s;
        throughProxy(proxy.url());
        journey(s);
        const auto passages = proxy.passages();
        // The service and its IPFS stand-ins log each request they serve once, when its answer
        // has gone out: the last line may follow the client's return by a moment.
        for (int wait = 0; wait < 200 && lines(s.service->requestLog()) < passages.size(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(passages.size(), lines(s.service->requestLog()));
        std::set<std::string> targets;
        for (const auto& p : passages) {
            EXPECT_NE(std::find(c.ways.begin(), c.ways.end(), p.how), c.ways.end()) << p.how;
            EXPECT_EQ(p.target.rfind("service.test:", 0), 0u) << p.target;
            targets.insert(p.target);
        }
        const std::string port = s.service->baseUrl().substr(s.service->baseUrl().rfind(':'));
        const std::string apiPort = s.service->ipfsApiUrl().substr(s.service->ipfsApiUrl().rfind(':'));
        EXPECT_TRUE(targets.count("service.test" + port)) << "service and gateway";
        EXPECT_TRUE(targets.count("service.test" + apiPort) || targets.size() == 1u) << "pinning";
    }
}

TEST(Proxy, WithoutAProxyNothingPassesThroughIt) {
    RecordingProxy proxy(RecordingProxy::Kind::Socks5, {{"service.test", "127.0.0.1"}});
    FlowService s;  // addresses on 127.0.0.1, no Proxy setting, no proxy in the environment
    journey(s);
    EXPECT_TRUE(proxy.passages().empty());
    EXPECT_GT(lines(s.service->requestLog()), 5u);
}

// The environment's proxy is used when the setting is empty; NoProxy keeps a host direct.
TEST(Proxy, EnvironmentByDefaultAndNoProxyKeepsHostsDirect) {
    RecordingProxy proxy(RecordingProxy::Kind::Http, {{"service.test", "127.0.0.1"}});
    FlowService s;
    const std::string direct = s.service->baseUrl() + "/minfee.txt";
    ::setenv("http_proxy", proxy.url().c_str(), 1);
    const std::string viaEnvironment = directGet(renamed(direct), false);
    ::unsetenv("http_proxy");
    EXPECT_EQ(proxy.passages().size(), 1u);

    Config c = config();
    c.proxy = proxy.url();
    c.noProxy = "127.0.0.1";
    setConfig(c);
    EXPECT_EQ(directGet(direct, false), viaEnvironment);
    EXPECT_EQ(proxy.passages().size(), 1u) << "127.0.0.1 is reached directly";

    c.proxy = "socks4://127.0.0.1:1080";
    setConfig(c);
    try {
        (void)directGet(direct, false);
        ADD_FAILURE() << "an unsupported proxy is not used silently";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("is not supported"), std::string::npos) << e.what();
    }
}

// A change of corvada.ini applies to the next request, without a restart.
TEST(Proxy, AChangedSettingAppliesToTheNextRequest) {
    RecordingProxy proxy(RecordingProxy::Kind::Socks5, {{"service.test", "127.0.0.1"}});
    FlowService s;
    test::TempDir dir;
    const std::string ini = dir.file("corvada.ini");
    test::spit(ini, "[NETWORK]\n");
    watchProxySettings(ini);
    const std::string address = s.service->baseUrl() + "/minfee.txt";
    (void)directGet(address, false);
    test::spit(ini, "[NETWORK]\nProxy=" + proxy.url() + "\n");
    (void)directGet(address, false);
    EXPECT_EQ(networkPathText(), "Network: through the proxy " + proxy.url() + " (host names resolved by the proxy)");
    test::spit(ini, "[NETWORK]\nProxy=\n");
    (void)directGet(address, false);
    watchProxySettings("");
    ASSERT_EQ(proxy.passages().size(), 1u);
    EXPECT_EQ(proxy.passages()[0].how, "ipv4");  // the address was written as one
}

// "socks5://" as members often write it would resolve names here and tell the local resolver
// where they go; it is used as socks5h.
TEST(Proxy, PlainSocks5IsUsedWithNamesResolvedByTheProxy) {
    RecordingProxy proxy(RecordingProxy::Kind::Socks5, {{"service.test", "127.0.0.1"}});
    FlowService s;
    Config c = config();
    c.proxy = "socks5://127.0.0.1:" + proxy.url().substr(proxy.url().rfind(':') + 1);
    setConfig(c);
    (void)directGet(renamed(s.service->baseUrl()) + "/minfee.txt", false);
    ASSERT_EQ(proxy.passages().size(), 1u);
    EXPECT_EQ(proxy.passages()[0].how, "name");
}

// A password is written in corvada.ini as it is; "@", "/" and ":" in it still reach the proxy
// (libcurl refuses such an address unless they are escaped), and an escape already written stays.
TEST(Proxy, APasswordWithAtSlashAndColonIsUsedAsWritten) {
    for (const auto kind : {RecordingProxy::Kind::Http, RecordingProxy::Kind::Socks5}) {
        for (const char* credentials : {"member:p@ss/w:rd@", "member:p%40ss@"}) {
            RecordingProxy proxy(kind, {{"service.test", "127.0.0.1"}});
            SCOPED_TRACE(proxy.url() + " " + credentials);
            FlowService s;
            const std::string url = proxy.url();
            const std::size_t host = url.find("://") + 3;
            throughProxy(url.substr(0, host) + credentials + url.substr(host));
            EXPECT_FALSE(directGet(renamed(s.service->baseUrl()) + "/minfee.txt", false).empty());
            EXPECT_EQ(proxy.passages().size(), 1u);
        }
    }
}
