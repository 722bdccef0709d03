// Which proxy a request goes through, how a proxy address is shown, and what a member reads when
// the proxy itself cannot be reached.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "errorof.h"
#include "net/proxysettings.h"
#include "net/requesturl.h"
#include "net/transport.h"
#include "rawlistener.h"
#include "scopedconfig.h"
#include "storage/error.h"

using namespace corvada;
using corvada::test::errorOf;
using corvada::test::ScopedConfig;

namespace {

// Sets an environment variable for one scope and removes it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// A password may hold "@" written as it is; URL readers take the last "@" of the address's
// authority, so the About line and a refusal must not show what comes before it.
TEST(ProxySettings, APasswordNeverShowsWhereverTheProxyAddressIsShown) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"http://member:p@ss@proxy.test:3128", "http://proxy.test:3128"},
        {"socks5h://member:a@b/c#d@127.0.0.1:9050", "socks5h://127.0.0.1:9050"},
        {"http://member@proxy.test:3128", "http://proxy.test:3128"},
        {"member:p@ss@proxy.test:3128", "proxy.test:3128"},
        {"http://proxy.test:3128", "http://proxy.test:3128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(proxyWithoutCredentials(c.address), c.shown);
        {
            ScopedConfig set([&](Config& conf) { conf.proxy = c.address; });
            EXPECT_EQ(networkPathText().rfind(std::string("Network: through the proxy ") + c.shown, 0), 0u)
                << networkPathText();
        }
        {
            ScopedConfig unset([](Config& conf) { conf.proxy = ""; });
            ScopedEnv env("https_proxy", c.address);
            EXPECT_EQ(networkPathText(),
                      std::string("Network: through the proxy of the environment (https_proxy=") + c.shown + ")");
        }
    }
    const std::string refusal = errorOf([] { (void)proxyForTransport("socks4://member:p@ss@proxy.test:1080"); });
    EXPECT_TRUE(contains(refusal, "\"socks4://proxy.test:1080\" is not supported")) << refusal;
    EXPECT_FALSE(contains(refusal, "ss@")) << refusal;
}

TEST(ProxySettings, NoProxyListsAsLibcurlReadsThem) {
    const struct {
        const char* noProxy;
        const char* host;
        bool direct;
    } cases[] = {
        {"*", "anything.test", true},
        {"example.test", "example.test", true},
        {"example.test", "www.EXAMPLE.test", true},
        {".example.test", "example.test", true},
        {"example.test", "badexample.test", false},
        {"example.test", "example.test.", true},
        {"other.test, example.test", "www.example.test", true},
        {"other.test example.test", "example.test", true},
        {"www.example.test", "example.test", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"127.0.0.0/8", "127.1.2.3", true},
        {"10.0.0.0/8", "127.0.0.1", false},
        {"127.0.0.1", "localhost", false},
        {"::1", "[::1]", true},
        {"[fd00::]/8", "[fd12::1]", true},
        {"fd00::/16", "[fd12::1]", false},
        {"", "example.test", false},
        {",,", "example.test", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noProxyNames(c.noProxy, c.host), c.direct) << "\"" << c.noProxy << "\" / " << c.host;
}

TEST(ProxySettings, TheProxyOfARequestFollowsTheSettingThenTheEnvironment) {
    const RequestUrl plain = parseRequestUrl("http://service.test/x");
    const RequestUrl secure = parseRequestUrl("https://service.test/x");
    EXPECT_EQ(proxyOfRequest({"socks5h://127.0.0.1:9050", ""}, secure), "socks5h://127.0.0.1:9050");
    EXPECT_EQ(proxyOfRequest({"socks5h://127.0.0.1:9050", "service.test"}, secure), "");
    {
        ScopedEnv http("http_proxy", "http://plain.test:1");
        ScopedEnv https("HTTPS_PROXY", "http://secure.test:2");
        EXPECT_EQ(proxyOfRequest({}, plain), "http://plain.test:1");
        EXPECT_EQ(proxyOfRequest({}, secure), "http://secure.test:2");
        // The setting replaces the environment altogether.
        EXPECT_EQ(proxyOfRequest({"http://set.test:3", ""}, plain), "http://set.test:3");
        ScopedEnv none("no_proxy", "test");
        EXPECT_EQ(proxyOfRequest({}, plain), "");
    }
    ScopedEnv all("ALL_PROXY", "socks5h://all.test:4");
    EXPECT_EQ(proxyOfRequest({}, plain), "socks5h://all.test:4");
    EXPECT_EQ(proxyOfRequest({}, secure), "socks5h://all.test:4");
}

// A dead proxy is named, with what to check, and never read as the service being down; a host
// that NoProxy keeps direct is still named itself.
TEST(ProxySettings, AProxyThatCannotBeReachedIsNamedNotTheService) {
    const int dead = test::refusedPort();
    const std::string deadProxy = "127.0.0.1:" + std::to_string(dead);
    const std::string service = "http://service.invalid/minfee.txt";
    const struct {
        std::string proxy;     // the Proxy setting, or "" for the environment's
        std::string envProxy;  // http_proxy
        std::string expectStart;
    } cases[] = {
        {"http://member:p@ss@" + deadProxy, "",
         "Corvada could not reach the proxy http://" + deadProxy + ": it refused the connection or is not running."},
        {"socks5h://" + deadProxy, "",
         "Corvada could not reach the proxy socks5h://" + deadProxy + ": it refused the connection or is not running."},
        {"", "http://" + deadProxy,
         "Corvada could not reach the proxy http://" + deadProxy + ": it refused the connection or is not running."},
        {"http://proxy.invalid:3128", "",
         "Corvada could not reach the proxy http://proxy.invalid:3128: its host name is not known."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy + c.envProxy);
        ScopedConfig set([&](Config& conf) { conf.proxy = c.proxy; });
        std::string error;
        if (c.envProxy.empty()) {
            error = errorOf([&] { (void)directGet(service, false); });
        } else {
            ScopedEnv env("http_proxy", c.envProxy);
            error = errorOf([&] { (void)directGet(service, false); });
        }
        EXPECT_EQ(error.rfind(c.expectStart, 0), 0u) << error;
        EXPECT_TRUE(contains(error, "Check that the proxy is running")) << error;
        EXPECT_FALSE(contains(error, "service.invalid")) << error;
        EXPECT_FALSE(contains(error, "ss@")) << error;
        EXPECT_FALSE(meansUnreachable(error)) << error;
    }

    const int refused = test::refusedPort();
    ScopedConfig bypassed([&](Config& conf) {
        conf.proxy = "http://" + deadProxy;
        conf.noProxy = "127.0.0.1";
    });
    EXPECT_EQ(errorOf([&] { (void)directGet("http://127.0.0.1:" + std::to_string(refused) + "/", false); }),
              "Connect to 127.0.0.1:" + std::to_string(refused) + " failed.");
}

// A proxy that takes the connection and then says nothing is given up as the proxy's fault.
TEST(ProxySettings, AProxyThatNeverAnswersIsNamed) {
    test::UnansweredListener silent;
    const std::string proxy = "socks5h://127.0.0.1:" + std::to_string(silent.port());
    ScopedConfig set([&](Config& conf) { conf.proxy = proxy; });
    const std::string error = errorOf([] { (void)directGet("https://service.invalid/minfee.txt", false); });
    EXPECT_EQ(error.rfind("Corvada could not get through the proxy " + proxy + ": it did not answer in time.", 0), 0u)
        << error;
}
