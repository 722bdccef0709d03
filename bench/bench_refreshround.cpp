// How long the GUI thread's event loop goes without a turn while a background refresh round
// runs over 20 joined forums of an in-process reference service on loopback. A 5 ms timer
// probes the loop; max_gap_ms is the longest time between two of its ticks during the round
// (the target is no stall above 50 ms). Two cases: the first round after joining (every forum's
// whole index fetched) and a round with nothing new (tails only).
//
// Each forum's posts are written straight into the service's store before it starts, as
// bench_refreshtail does, about 250 bytes of index per post.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "app/backgroundrefresher.h"
#include "forums/createflow.h"
#include "forums/forumfolder.h"
#include "service/server.h"
#include "service/storeengines.h"
#include "storage/config.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

namespace {

using namespace corvada;

constexpr int kForums = 20;
constexpr int kPostsPerForum = 5000;
const std::string kMember(32, 'b');

void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("setting up the forums failed: " + what);
}

std::string forumName(int n) { return "RoundBenchForum" + std::to_string(n + 10); }

std::string filler(int number, std::size_t length) {
    std::string text = "!~!~!";
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; text.size() < length; ++i)
        text += alphabet[(std::size_t(number) * 7919 + i * 31) % alphabet.size()];
    return text + "==";
}

class JoinedForums {
public:
    JoinedForums() : root_(scratchFolder() + "/bench_refreshround/") {
        std::filesystem::remove_all(root_);
        require(createFolder(root_), "no scratch folder " + root_);
        options_.logRequests = false;
        options_.dbPath = root_ + "service.db";
        start();
        member_ = root_ + "member/";
        require(createFolder(member_), "no program folder");
        createWorkspace(member_);
        for (int n = 0; n < kForums; ++n) {
            const NewForum forum{member_, kMember, forumName(n), service_->mintQuibs(1000000), 100, 14};
            require(std::holds_alternative<create::Available>(checkNewForum(forum)), "availability");
            const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 d}"});
            const auto* done = std::get_if<create::Created>(&created);
            require(done && keepForumSecrets(forum, *done).ok(), "creation");
        }
        service_.reset();  // posts go into the store while no service holds an index in memory
        addPosts();
        start();
    }
    ~JoinedForums() {
        setConfig(defaultConfig());
        service_.reset();
        std::filesystem::remove_all(root_);
    }

    const std::string& member() const { return member_; }
    void forgetIndexes() const {
        for (int n = 0; n < kForums; ++n) deleteFile(ProgramFolder(member_).forum(forumName(n)).indexFile());
    }

private:
    void start() {
        service_ = std::make_unique<service::Service>(options_);
        require(service_->start(), service_->lastError());
        Config c = defaultConfig();
        c.serviceHost = c.webSite = c.pinataApi = service_->baseUrl();
        c.infuraApi = service_->ipfsApiUrl();
        setConfig(c);
    }

    void addPosts() const {
        auto store = service::openStore(options_.dbPath);
        store->write([&](service::Connection& db) {
            for (int f = 0; f < kForums; ++f)
                for (int n = 0; n < kPostsPerForum; ++n) {
                    auto st = db.prepare(
                        "INSERT INTO posts(forum_id, author, tags, title, cid, posted_at) "
                        "VALUES (?,?,?,?,?,?)");
                    const std::string id = std::to_string(f * kPostsPerForum + n);
                    st.bind(1, forumName(f)).bind(2, "Member" + std::to_string(n % 50));
                    st.bind(3, filler(n, 40)).bind(4, filler(n + 1, 130));
                    st.bind(5, "Qm" + std::string(44 - id.size(), 'x') + id).bind(6, 1700000000LL + n);
                    st.step();
                }
        });
    }

    std::string root_, member_;
    service::Options options_;
    std::unique_ptr<service::Service> service_;
};

const JoinedForums& joinedForums() {
    static const JoinedForums forums;
    return forums;
}

// One round under the probe; the longest gap between the probe's ticks, in milliseconds.
double roundUnderProbe(BackgroundRefresher& refresher) {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (!refresher.roundRunning()) loop.quit();
    });
    clock.start();
    probe.start();
    if (!refresher.startRound()) throw std::runtime_error("the round did not start");
    loop.exec();
    return double(longest) / 1e6;
}

void runRounds(benchmark::State& state, bool whole) {
    const JoinedForums& forums = joinedForums();
    int applied = 0;
    BackgroundRefresher::Steps steps;
    steps.programFolder = forums.member();
    steps.uhash = kMember;
    steps.forums = [&] { return listForums(forums.member()); };
    steps.apply = [&](const std::vector<ForumRoundResult>& results) {
        for (const ForumRoundResult& r : results)
            if (!r.failed) ++applied;
    };
    BackgroundRefresher refresher(std::move(steps), nullptr);
    if (!whole) roundUnderProbe(refresher);  // every index held: later rounds ask for tails
    double worst = 0;
    for (auto _ : state) {
        if (whole) {
            state.PauseTiming();
            forums.forgetIndexes();
            state.ResumeTiming();
        }
        worst = std::max(worst, roundUnderProbe(refresher));
    }
    if (applied < kForums * int(state.iterations())) state.SkipWithError("a forum was not refreshed");
    state.counters["max_gap_ms"] = worst;
    state.counters["forums"] = kForums;
}

void firstRoundWholeIndexes(benchmark::State& state) { runRounds(state, true); }
void roundNothingNew(benchmark::State& state) { runRounds(state, false); }

BENCHMARK(firstRoundWholeIndexes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(roundNothingNew)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
