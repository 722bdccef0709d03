// corvada-service as a process under a low limit of open files: a configuration that cannot fit
// is refused at start with a message, and one that fits keeps answering after many uploads and
// idle connections. Also the blob cache's bounds and the budget of the shipped configuration.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "rawclient.h"
#include "service/blobcache.h"
#include "service/descriptorbudget.h"
#include "support/childprocess.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

// A log not yet written reads as an empty string, so the polling loop simply tries again.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program with its soft and hard limit of open files set to `files`.
class LimitedService {
public:
    // Port 0 for both listeners lets the program choose its own; the callback sets the soft and
    // hard file limits to the same value.
    LimitedService(rlim_t files, std::vector<std::string> flags) {
        std::vector<std::string> args = {CORVADA_SERVICE_PROGRAM, "--port", "0", "--ipfs-api-port", "0",
                                         "--db", dir_.file("store.db")};
        args.insert(args.end(), flags.begin(), flags.end());
        const std::string log = dir_.file("stderr.log");
        pid_ = corvada::test::startLogged(args, log, SIGKILL, [files] {
            rlimit limit{files, files};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        // Up when it names its addresses; or gone with its reason.
        const std::regex serving(R"(serving http://127\.0\.0\.1:(\d+).*IPFS API http://127\.0\.0\.1:(\d+))");
        // Polls the log every 25 ms, up to 400 times, for about ten seconds. If the child exits
        // first, pid_ becomes -1 so the destructor leaves it alone. A child killed by a signal
        // gets exitCode -1. If neither event happens in time, port stays 0 and the destructor
        // terminates the child.
        for (int i = 0; i < 400; ++i) {
            std::smatch m;
            const std::string text = readText(log);
            if (std::regex_search(text, m, serving)) {
                port = std::stoi(m[1]);
                apiPort = std::stoi(m[2]);
                return;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                message = text;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    // Reaps the child after SIGTERM so that no zombie outlives the test.
    ~LimitedService() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Counts the entries in the child's /proc fd directory: every descriptor it holds, sockets and
    // files alike.
    std::size_t openDescriptors() const {
        auto fds = std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd");
        return static_cast<std::size_t>(std::distance(fds, std::filesystem::directory_iterator{}));
    }

    // port stays 0 unless the start banner was seen.
    int port = 0, apiPort = 0, exitCode = 0;
    std::string message;  // standard error of a program that stopped

private:
    corvada::test::TempDir dir_;
    pid_t pid_ = -1;
};

TEST(Descriptors, AConfigurationThatCannotFitIsRefusedAtStart) {
    LimitedService service(256, {});  // 4096 connections per listener by default
    EXPECT_EQ(service.port, 0);
    // The program exits with status 1 and names the limit, along with the LimitNOFILE= setting to
    // raise it.
    EXPECT_EQ(service.exitCode, 1);
    EXPECT_NE(service.message.find("file descriptors, but the limit of open files is 256"), std::string::npos)
        << service.message;
    EXPECT_NE(service.message.find("LimitNOFILE="), std::string::npos);
}

TEST(Descriptors, UnderALowLimitTheServiceKeepsAnsweringAfterManyUploadsAndIdleClients) {
    // The per-client limit is 0, since every client here connects from the loopback address; one
    // network thread.
    const std::vector<std::string> flags = {"--max-connections", "100", "--max-connections-per-client", "0",
                                            "--threads", "1"};
    LimitedService service(512, flags);
    ASSERT_NE(service.port, 0) << service.message;
    httplib::Client api("127.0.0.1", service.apiPort);
    std::string cid;
    for (int i = 0; i < 1200; ++i) {  // small posts, each cached
        // Each post is 200 copies of a letter with its number written over the start. For i =
        // 1199, 1199 % 26 = 3 gives "1199" followed by 'd's.
        std::string post(200, static_cast<char>('a' + i % 26));
        post.replace(0, std::to_string(i).size(), std::to_string(i));
        auto res = api.Post("/api/v0/add?quiet", httplib::MultipartFormDataItems{{"file", post, "p", ""}});
        ASSERT_TRUE(res) << i;
        ASSERT_EQ(res->status, 200) << i;
        cid = nlohmann::json::parse(res->body)["Hash"];
    }
    // After 1200 cached uploads, fewer than 100 descriptors remain open, so small cached posts do
    // not each keep a file.
    EXPECT_LT(service.openDescriptors(), 100u);
    std::vector<std::unique_ptr<RawConnection>> idle;
    // Ninety idle connections stay under the limit of 100, leaving room for the client below.
    for (int i = 0; i < 90; ++i) idle.push_back(std::make_unique<RawConnection>(service.port));
    httplib::Client main("127.0.0.1", service.port);
    auto fee = main.Get("/minfee.txt");
    ASSERT_TRUE(fee);
    EXPECT_EQ(fee->status, 200);
    auto content = main.Get("/ipfs/" + cid);
    ASSERT_TRUE(content);
    // cid holds the last upload, post 1199, which is still served after the idle connections.
    EXPECT_EQ(content->body.substr(0, 4), "1199");
}

TEST(Descriptors, TheShippedUnitAllowsTheShippedConfiguration) {
    const std::string unit = readText(CORVADA_SOURCE_DIR "/packaging/systemd/corvada-service.service");
    std::smatch m;
    // The setting must stand on a line of its own.
    ASSERT_TRUE(std::regex_search(unit, m, std::regex(R"(\nLimitNOFILE=(\d+)\n)")));
    // The budget of default Options must fit the unit's limit; describe() shows its parts on
    // failure.
    const DescriptorBudget budget = descriptorBudget(Options{});  // the shipped .ini sets no limit
    EXPECT_LE(budget.total(), std::stoul(m[1])) << budget.describe();
}

TEST(Descriptors, TheBlobCacheHoldsFewFilesAndBoundedEntries) {
    // The arguments bound bytes, files and entries. Values of kBlobFileThreshold bytes go to
    // files, and only two are kept: large3 and large4 stay, and large2 is gone.
    BlobCache cache(64 * 1024 * 1024, 2, 100);
    const std::string large(kBlobFileThreshold, 'x');
    for (int i = 0; i < 5; ++i) cache.put("large" + std::to_string(i), large + std::to_string(i));
    EXPECT_EQ(cache.files(), 2u);
    EXPECT_FALSE(cache.find("large2"));
    ASSERT_TRUE(cache.find("large4"));
    EXPECT_TRUE(cache.find("large4").file);
    // The bound of 100 entries leaves small200 to small299. The older entries, the large files
    // among them, are evicted first, so no files remain.
    for (int i = 0; i < 300; ++i) cache.put("small" + std::to_string(i), "post " + std::to_string(i));
    EXPECT_EQ(cache.entries(), 100u);
    EXPECT_FALSE(cache.find("small199"));
    ASSERT_TRUE(cache.find("small299"));
    EXPECT_EQ(*cache.find("small299").bytes, "post 299");
    EXPECT_EQ(cache.files(), 0u);  // the oldest entries went first, files among them

    BlobCache byBytes(1000, 2);
    for (int i = 0; i < 10; ++i) byBytes.put("b" + std::to_string(i), std::string(200, 'y'));
    // 1000 bytes / 200 bytes each = 5 entries kept out of ten.
    EXPECT_EQ(byBytes.entries(), 5u);
}

}  // namespace
}  // namespace corvada::service::test
