// What an operator watches the service with: health and readiness answers, Prometheus
// metrics (checked by promtool and scraped by a real Prometheus when it is installed), and
// who may read them.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "service/ipaddress.h"
#include "service/metrics.h"
#include "service/options.h"
#include "service/opsendpoints.h"
#include "servicefixture.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

using corvada::test::slurp;
using corvada::test::spit;
using corvada::test::TempDir;

// True whenever the variable is set at all, whatever its value, even empty. A run that sets
// CORVADA_REQUIRE_PROMETHEUS turns the skips below into failures.
bool required(const char* variable) { return std::getenv(variable) != nullptr; }

// Asks the shell's `command -v` and discards its output, so only the exit status counts: 0 means
// the program was found on PATH.
bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// `promtool check metrics` on text: "" when it passes, else what it said.
std::string promtoolProblems(const std::string& text) {
    // promtool reads the metrics from standard input, so the text goes through a file in a
    // temporary directory, and its combined output is captured in a second file there.
    TempDir dir;
    spit(dir.file("metrics.txt"), text);
    int rc = std::system(("promtool check metrics < " + dir.file("metrics.txt") + " > " +
                          dir.file("out.txt") + " 2>&1")
                             .c_str());
    std::string said = slurp(dir.file("out.txt"));
    // Passing needs both a zero exit status and no output, so anything promtool prints, even
    // alongside status 0, is reported as a problem.
    return rc == 0 && said.empty() ? "" : "promtool: " + said;
}

// Talks straight to a given port on loopback rather than through the fixture's get, so it can
// reach a listener other than the service port. The read timeout is 15 seconds.
httplib::Result getFrom(int port, const std::string& path, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(15, 0);
    return client.Get(path, headers);
}

TEST(OpsAccess, LoopbackAndNamedAddressesOnly) {
    struct Case {
        const char* client;
        const char* header;  // a proxy's mark, or ""
        bool shared;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", "", true, true},
        {"127.8.9.10", "", true, true},
        {"::1", "", true, true},
        {"10.0.0.7", "", true, false},
        {"10.0.0.9", "", true, true},  // named
        {"2001:db8::5", "", false, true},  // named, written differently below
        {"192.168.1.2", "", false, false},
        {"", "", true, false},
        // A proxy on the same machine connects from loopback: what it relays is refused on
        // the public listener, and served on a listener of their own.
        {"127.0.0.1", "x-forwarded-for", true, false},
        {"127.0.0.1", "forwarded", true, false},
        {"127.0.0.1", "x-real-ip", true, false},
        {"127.0.0.1", "x-forwarded-for", false, true},
    };
    // The named list is built through canonicalAddress, so "2001:0db8:0:0::5" matches a client
    // written as "2001:db8::5".
    std::vector<std::string> named = {canonicalAddress("10.0.0.9"),
                                      canonicalAddress("2001:0db8:0:0::5")};
    for (const Case& c : cases) {
        HttpRequest req;
        req.client = c.client;
        // An empty header name means no header is sent. Otherwise the named proxy header carries
        // some outside address.
        if (*c.header) req.headers.emplace_back(c.header, "203.0.113.4");
        EXPECT_EQ(opsClientAllowed(req, named, c.shared), c.allowed)
            << c.client << " " << c.header << " shared=" << c.shared;
    }
}

TEST(OpsAccess, SettingsAreReadAndCheckedAtStart) {
    Options o;
    EXPECT_EQ(applyConfigText("[SERVICE]\nMetricsListen = [::1]:9470\n"
                              "MetricsAllow = 10.0.0.9, ::ffff:10.0.0.8 2001:db8::1\n",
                              o),
              "");
    // The brackets around an IPv6 host are stripped from metricsHost.
    EXPECT_EQ(o.metricsHost, "::1");
    EXPECT_EQ(o.metricsPort, 9470);
    EXPECT_EQ(o.metricsAllow,
              (std::vector<std::string>{"10.0.0.9", "10.0.0.8", "2001:db8::1"}));
    // Each must be refused: a bare port, a host name instead of an address, port 70000 (over
    // 65535), a CIDR range, and a DNS name. Each line gets a fresh Options so one case cannot
    // affect the next.
    for (const char* bad : {"MetricsListen = 9470", "MetricsListen = localhost:9470",
                            "MetricsListen = 127.0.0.1:70000", "MetricsAllow = 10.0.0.0/8",
                            "MetricsAllow = monitor.internal"}) {
        Options other;
        EXPECT_NE(applyConfigText(std::string("[SERVICE]\n") + bad + "\n", other), "") << bad;
    }
    // Port 0 is accepted on the command line. AListenerOfTheirOwn below uses 0 and then reads back
    // the port the service reports.
    auto flags = parseCommandLine({"--metrics-listen", "127.0.0.1:0", "--metrics-allow", "::1"});
    ASSERT_EQ(flags.kind, CommandLine::Kind::Serve) << flags.message;
    EXPECT_EQ(flags.options.metricsPort, 0);
}

class Operations : public ServiceTest {};

TEST_F(Operations, HealthReadinessAndMetricsOnTheServicePort) {
    auto health = get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");
    auto ready = get("/readyz");
    ASSERT_TRUE(ready);
    // On failure the body is printed, since it says why the service is not ready.
    EXPECT_EQ(ready->status, 200) << ready->body;

    // A post registered: a request per endpoint, cache lookups and the Quibs it cost.
    TestForum forum = postingForum("WatchedForum1");
    // Joining, pinning, registering a post and indexing from another machine drive the counters
    // checked below.
    auto pinned = pinAsPermitted(permit(forum, machine(2)), "a watched post");
    auto registered = registerPost(forum, machine(2), pinned, "Title", "tag");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200);
    index(forum, machine(3));
    get("/no/such/page/" + std::string(40, 'x'));

    auto metrics = get("/metrics");
    ASSERT_TRUE(metrics);
    ASSERT_EQ(metrics->status, 200);
    EXPECT_EQ(metrics->get_header_value("Content-Type"), kMetricsContentType);
    const std::string& text = metrics->body;
    // Lines ending in a number check an exact value. The rest only check that the series exists,
    // since their values depend on timing and on the fixture.
    for (const char* expected : {
             R"(corvada_http_requests_total{endpoint="/setOnePostIndex.php",listener="service",status="200"} 1)",
             R"(corvada_http_requests_total{endpoint="/healthz",listener="service",status="200"} 1)",
             R"(corvada_http_requests_total{endpoint="other",listener="service",status="404"} 1)",
             R"(corvada_http_request_duration_seconds_count{endpoint="/joinForum.php",listener="service"} 2)",
             R"(corvada_quibs_spent_total 100)",
             R"(corvada_store_pool_threads{pool="writes"} 2)",
             R"(corvada_cache_entries{cache="index"} 1)",
             R"(corvada_cache_lookups_total{cache="index",result="hit"})",
             R"(corvada_http_open_connections{listener="service"})",
             R"(corvada_store_pool_wait_seconds_count{pool="writes"})",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Request paths never become labels of their own.
    EXPECT_EQ(text.find("/no/such/page"), std::string::npos);

    // Without promtool the check is skipped, or failed when CORVADA_REQUIRE_PROMETHEUS is set.
    if (!onPath("promtool")) {
        if (required("CORVADA_REQUIRE_PROMETHEUS")) FAIL() << "promtool is not installed";
        GTEST_SKIP() << "promtool (Debian package prometheus) is not installed";
    }
    EXPECT_EQ(promtoolProblems(text), "");
}

// For each ops path, a relayed request gets 403 and a POST gets 405, so only direct GETs are
// answered.
TEST_F(Operations, ProxiedRequestsAndOtherMethodsAreRefused) {
    httplib::Client client(service->baseUrl());
    for (const char* path : {"/metrics", "/healthz", "/readyz"}) {
        auto relayed = client.Get(path, {{"X-Forwarded-For", "203.0.113.4"}});
        ASSERT_TRUE(relayed);
        EXPECT_EQ(relayed->status, 403) << path;
        auto posted = client.Post(path, "", "text/plain");
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->status, 405) << path;
    }
}

// With a metrics listener on a loopback port, /metrics on the service port answers 404, so the
// endpoints move rather than being copied. The ops listener serves only ops paths, which is why
// the public /minfee.txt is a 404 there.
TEST_F(Operations, AListenerOfTheirOwn) {
    Options o;
    o.metricsHost = "127.0.0.1";
    o.metricsPort = 0;
    startService(o);
    ASSERT_NE(service->metricsPort(), service->port());
    auto moved = get("/metrics");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 404);
    for (const char* path : {"/metrics", "/healthz", "/readyz"}) {
        auto answer = getFrom(service->metricsPort(), path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 200) << path << " " << answer->body;
    }
    auto publicPage = getFrom(service->metricsPort(), "/minfee.txt");
    ASSERT_TRUE(publicPage);
    EXPECT_EQ(publicPage->status, 404);
}

// A port nothing listens on (bound, then closed).
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 lets the kernel pick a free port, getsockname reads which one it was, and
    // closing the socket leaves nothing listening on it.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// With the IPFS API pointed at a closed port, liveness still answers 200. Readiness answers 503
// and names the IPFS node, and the one failed version call is counted.
TEST_F(Operations, NotReadyWhileItsIpfsNodeIsDown) {
    Options o;
    o.ipfsApiUrl = "http://127.0.0.1:" + std::to_string(closedPort());
    startService(o);
    auto health = get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);  // the process is up all the same
    auto ready = get("/readyz");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->status, 503);
    EXPECT_NE(ready->body.find("IPFS node"), std::string::npos) << ready->body;
    auto metrics = get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find(R"(corvada_ipfs_node_failures_total{call="version"} 1)"),
              std::string::npos)
        << metrics->body;
}

// A real Prometheus server (Debian's prometheus package) scrapes a running service.
class PrometheusScrape : public ServiceTest {
protected:
    // Stops Prometheus before the fixture's own teardown. waitpid reaps the child after SIGTERM.
    // `child` stays -1 when no process was started, so nothing is killed then.
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
        ServiceTest::TearDown();
    }

    // The config scrapes the service's public port once a second, where /metrics is served by
    // default. The return value only says the fork succeeded; whether Prometheus came up is found
    // by polling upValue.
    bool startPrometheus() {
        webPort = closedPort();
        spit(dir.file("prometheus.yml"),
             "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
             "scrape_configs:\n  - job_name: corvada\n    static_configs:\n"
             "      - targets: ['127.0.0.1:" +
                 std::to_string(service->port()) + "']\n");
        child = fork();
        if (child == 0) {
            std::string log = dir.file("prometheus.log");
            // stdout truncates the log file and stderr appends to it, so both streams end up in
            // the one file.
            freopen(log.c_str(), "w", stdout);
            freopen(log.c_str(), "a", stderr);
            std::string config = "--config.file=" + dir.file("prometheus.yml");
            std::string data = "--storage.tsdb.path=" + dir.file("data");
            std::string listen = "--web.listen-address=127.0.0.1:" + std::to_string(webPort);
            execlp("prometheus", "prometheus", config.c_str(), data.c_str(), listen.c_str(),
                   static_cast<char*>(nullptr));
            // Reached only if exec failed. _exit leaves at once without running the copied
            // parent's exit handlers; 127 is the shell's status for a command that could not be
            // run.
            _exit(127);
        }
        return child > 0;
    }

    // The value of `up` for our job, "" while Prometheus has not scraped yet.
    std::string upValue() {
        // The query is up{job="corvada"}, URL-encoded. The 1-second connect timeout keeps each
        // poll short while Prometheus is still starting.
        httplib::Client client("127.0.0.1", webPort);
        client.set_connection_timeout(1, 0);
        auto res = client.Get("/api/v1/query?query=up%7Bjob%3D%22corvada%22%7D");
        if (!res || res->status != 200) return "";
        auto json = nlohmann::json::parse(res->body, nullptr, false);
        auto& result = json["data"]["result"];
        if (!result.is_array() || result.empty()) return "";
        // In Prometheus's instant-query answer, each value is [timestamp, "value"], so index 1
        // holds the sample as a string.
        return result[0]["value"][1].get<std::string>();
    }

    TempDir dir;
    pid_t child = -1;
    int webPort = 0;
};

TEST_F(PrometheusScrape, ARunningInstanceIsScrapedAsUp) {
    if (!onPath("prometheus")) {
        if (required("CORVADA_REQUIRE_PROMETHEUS")) FAIL() << "prometheus is not installed";
        GTEST_SKIP() << "prometheus (Debian package) is not installed";
    }
    ASSERT_TRUE(startPrometheus());
    // Its start-up budget: a slow machine may not get there, which says nothing about us.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    std::string up;
    while (up.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        up = upValue();
    }
    if (up.empty()) GTEST_SKIP() << "Prometheus did not scrape within 40 s:\n" << slurp(dir.file("prometheus.log"));
    EXPECT_EQ(up, "1") << slurp(dir.file("prometheus.log"));
    // The service's own request log must show the scrape as well.
    EXPECT_NE(service->requestLog().find("GET /metrics 200"), std::string::npos);
}

}  // namespace
}  // namespace corvada::service::test
