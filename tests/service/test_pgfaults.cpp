// Two service processes on one PostgreSQL database through a long run of faults: either process
// killed outright and started again, the database restarted fast or stopped at once and started
// (recovering from its log). After each, both processes take writes and answer index fetches
// again within a few seconds, whatever the faults before it left behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "service/ledger.h"
#include "service/storeengines.h"
#include "servicefixture.h"
#include "support/childprocess.h"
#include "support/pgtestserver.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kRecoveryBound = 5s;   // each process serves again within this after a fault
constexpr auto kGiveUp = 10s;         // how long a stuck process is watched before the run stops

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// corvada-service as a process of its own, so it can be killed with SIGKILL as an operator's
// crash would: no lock let go, no connection closed by the program itself.
class ServiceProcess {
public:
    ServiceProcess(std::string name, std::string store) : name_(std::move(name)), store_(std::move(store)) {}
    ~ServiceProcess() { stop(SIGTERM); }

    bool start() {
        const std::string log = dir_.file(name_ + ".log");
        std::vector<std::string> args = {CORVADA_SERVICE_PROGRAM, "--port", "0", "--ipfs-api-port", "0",
                                         "--db", store_};
        port_ = 0;
        std::remove(log.c_str());  // the last run's line must not be read as this one's
        pid_ = corvada::test::startLogged(args, log, SIGKILL);
        const std::regex serving(R"(serving http://127\.0\.0\.1:(\d+))");
        for (int i = 0; i < 400; ++i) {
            std::smatch m;
            const std::string text = readText(log);
            if (std::regex_search(text, m, serving)) {
                port_ = std::stoi(m[1]);
                return true;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }
    // A process that has not ended 5 s after the signal (a stuck one may not) is killed.
    void stop(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        bool ended = false;
        for (int i = 0; i < 250 && !(ended = waitpid(pid_, nullptr, WNOHANG) == pid_); ++i)
            std::this_thread::sleep_for(20ms);
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    const std::string& name() const { return name_; }
    int port() const { return port_; }
    std::string log() const { return readText(dir_.file(name_ + ".log")); }

private:
    std::string name_, store_;
    corvada::test::TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Over the Unix socket and over TCP, where a session the server ended is seen differently.
class PostgresFaults : public ::testing::TestWithParam<PgTestServer::Transport> {
protected:
    void SetUp() override {
        if (!testsUsePostgres()) GTEST_SKIP() << "a PostgreSQL store only";
        location_ = PgTestServer::shared().freshSchemaUri(GetParam());
        minter_ = openStore(location_);
        for (const char* name : {"A", "B"}) {
            instances_.push_back(std::make_unique<ServiceProcess>(name, location_));
            ASSERT_TRUE(instances_.back()->start()) << instances_.back()->log();
        }
        // A forum whose creator fetches its index; top-ups are the writes.
        forum_ = {"FaultsForum1", md5("passphrase of FaultsForum1"), machine(1)};
        auto created = at(*instances_[0], "/createNewForum.php",
                          {{"e", ""}, {"upi", ""}, {"d", description()}, {"fid", forum_.id},
                           {"k", mint(100000)}, {"mf", "100"}, {"mc", "14"}, {"phash", forum_.phash},
                           {"uhash", forum_.creator}, {"n", kTime}});
        ASSERT_TRUE(created && created->status == 200 && !created->body.empty())
            << (created ? std::to_string(created->status) + " " + created->body : "no answer") << instances_[0]->log();
    }

    // A code (of one Quib unless said), minted on the test's own connection (retried while the database
    // comes back: the faults are the processes', not the minting's).
    std::string mint(long long quibs = 1) {
        for (auto until = Clock::now() + 20s;;) {
            try {
                std::string code;
                minter_->write([&](Connection& db) { code = mintCode(db, quibs); });
                return code;
            } catch (const StoreError&) {
                if (Clock::now() > until) throw;
                std::this_thread::sleep_for(50ms);
            }
        }
    }

    static httplib::Result at(const ServiceProcess& instance, const std::string& path,
                              const httplib::Params& fields) {
        httplib::Client client("127.0.0.1", instance.port());
        client.set_connection_timeout(1, 0);
        client.set_read_timeout(2, 0);
        return client.Post(path, fields);
    }

    // A top-up taken and an index fetched at this instance; what went wrong otherwise.
    std::string problem(const ServiceProcess& instance, const std::string& code) {
        auto said = [](const httplib::Result& r) {
            return r ? std::to_string(r->status) + " " + r->body.substr(0, 200)
                     : "no answer (" + httplib::to_string(r.error()) + ")";
        };
        auto topUp = at(instance, "/addQuibs2Forum.php", {{"fid", forum_.id}, {"kc", code}});
        if (!topUp || topUp->status != 200 || topUp->body.empty()) return "top-up: " + said(topUp);
        auto index = at(instance, "/getcompiledIndex.php",
                        {{"u", forum_.creator}, {"ph", forum_.phash}, {"fid", forum_.id}, {"now", "x"}});
        if (!index || index->status != 200 || index->body.find(",0\n") == std::string::npos)
            return "index: " + said(index);
        return "";
    }

    // How long the instance took to serve again (kGiveUp when it did not), and its last problem.
    std::pair<Clock::duration, std::string> recovery(const ServiceProcess& instance, Clock::time_point since) {
        std::string last;
        while (Clock::now() - since < kGiveUp) {
            last = problem(instance, mint());
            if (last.empty()) return {Clock::now() - since, ""};
            std::this_thread::sleep_for(20ms);
        }
        return {kGiveUp, last};
    }

    std::string location_;
    std::unique_ptr<Store> minter_;
    std::vector<std::unique_ptr<ServiceProcess>> instances_;
    TestForum forum_;
};

TEST_P(PostgresFaults, BothInstancesServeAgainSoonAfterEachOfALongRunOfFaults) {
    enum Fault { KillA, KillB, Fast, Immediate };
    const char* const names[] = {"kill -9 A", "kill -9 B", "restart -m fast", "stop -m immediate + start"};
    // Fourteen faults in an order that puts each kind after each other kind.
    const std::vector<Fault> sequence = {Fast,      KillA, Immediate, KillB, Fast,  Fast,      KillA,
                                         KillB,     Immediate, Fast,  KillB, Immediate, KillA, Fast};
    // CORVADA_FAULT_RUNS=N repeats the sequence longer when hunting a rare failure.
    const char* runsText = std::getenv("CORVADA_FAULT_RUNS");
    const int kRuns = runsText ? std::max(1, std::atoi(runsText)) : 3;

    // Requests in flight at both instances while the faults happen; their answers do not matter.
    std::vector<std::string> loadCodes;
    minter_->write([&](Connection& db) {
        for (int i = 0; i < 2000; ++i) loadCodes.push_back(mintCode(db, 1));
    });
    std::atomic<std::size_t> nextCode{0};
    std::mutex instancesMutex;  // an instance listens on a new port once restarted
    auto ports = [&] {
        std::lock_guard lock(instancesMutex);
        return std::make_pair(instances_[0]->port(), instances_[1]->port());
    };
    struct Load {
        ~Load() {
            stop = true;
            for (auto& t : threads) t.join();
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
    } load;
    for (int t = 0; t < 4; ++t)
        load.threads.emplace_back([&, t] {
            int port = 0;
            std::unique_ptr<httplib::Client> client;
            for (int i = 0; !load.stop; ++i) {
                auto [a, b] = ports();
                if (!client || port != (t % 2 == 0 ? a : b)) {  // kept alive until its instance restarts
                    port = t % 2 == 0 ? a : b;
                    client = std::make_unique<httplib::Client>("127.0.0.1", port);
                    client->set_keep_alive(true);
                    client->set_connection_timeout(1, 0);
                    client->set_read_timeout(2, 0);
                }
                std::size_t n = nextCode++;
                if (i % 2 == 0 && n < loadCodes.size())
                    client->Post("/addQuibs2Forum.php", httplib::Params{{"fid", forum_.id}, {"kc", loadCodes[n]}});
                else
                    client->Post("/getcompiledIndex.php", httplib::Params{{"u", forum_.creator}, {"ph", forum_.phash},
                                                           {"fid", forum_.id}, {"now", "x"}});
                std::this_thread::sleep_for(20ms);
            }
        });

    std::vector<double> seconds;
    for (int run = 0; run < kRuns && !HasFailure(); ++run) {
        for (std::size_t step = 0; step < sequence.size() && !HasFailure(); ++step) {
            const Fault fault = sequence[step];
            if (fault == KillA || fault == KillB) {
                auto& victim = instances_[fault == KillA ? 0 : 1];
                victim->stop(SIGKILL);
                std::lock_guard lock(instancesMutex);
                ASSERT_TRUE(victim->start()) << victim->log();
            } else {
                // Some outages last a while, so the instances see the database refuse them too.
                const auto down = std::chrono::milliseconds(step % 3 == 1 ? 1500 : 0);
                ASSERT_TRUE(PgTestServer::shared().restart(
                    fault == Fast ? PgTestServer::Stop::Fast : PgTestServer::Stop::Immediate, down))
                    << PgTestServer::shared().error();
            }
            const auto since = Clock::now();
            auto first = std::async(std::launch::async, [&] { return recovery(*instances_[0], since); });
            auto second = std::async(std::launch::async, [&] { return recovery(*instances_[1], since); });
            const std::pair<Clock::duration, std::string> took[] = {first.get(), second.get()};
            for (int i = 0; i < 2; ++i) {
                seconds.push_back(std::chrono::duration<double>(took[i].first).count());
                EXPECT_LT(took[i].first, kRecoveryBound)
                    << "run " << run << ", fault " << step + 1 << " (" << names[fault] << "): instance "
                    << instances_[i]->name() << " served again only after " << seconds.back()
                    << " s (or never): " << took[i].second << "\n... "
                    << instances_[i]->log().substr(std::max<std::size_t>(instances_[i]->log().size(), 3000) - 3000);
            }
        }
    }
    std::sort(seconds.begin(), seconds.end());
    if (!seconds.empty())
        std::printf("served again after %zu faults (two instances each): median %.3f s, slowest %.3f s\n",
                    seconds.size() / 2, seconds[seconds.size() / 2], seconds.back());
}

INSTANTIATE_TEST_SUITE_P(Transports, PostgresFaults,
                         ::testing::Values(PgTestServer::Transport::UnixSocket, PgTestServer::Transport::Tcp),
                         [](const auto& info) {
                             return info.param == PgTestServer::Transport::Tcp ? "Tcp" : "UnixSocket";
                         });

}  // namespace
}  // namespace corvada::service::test
