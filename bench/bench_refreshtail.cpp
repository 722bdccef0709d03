// Refreshing a 100,000-post forum against an in-process reference service on loopback: the
// whole index (as a client holding nothing, or a service without tails, gets it), nothing new
// (the header alone comes back) and 10 new posts. Each run is one fetchForumIndex end to end:
// request, answer, index.txt kept. answer_bytes is the answer body's size. Then the client's
// work for 10 new posts: reading them into an open 100,000-post forum against reading a
// 10-post index into an empty one.
//
// The forum's posts are written straight into the service's store before it starts, with
// sealed-looking titles and tags of realistic length (about 250 bytes of index per post).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "forums/createflow.h"
#include "posts/forumindex.h"
#include "posts/indexflow.h"
#include "posts/seenposts.h"
#include "posts/storedindex.h"
#include "service/server.h"
#include "service/storeengines.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

namespace {

using namespace corvada;

constexpr int kPosts = 100000;
constexpr int kNew = 10;
const std::string kForum = "TailBenchForum1";
const std::string kMember(32, 'a');

void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("setting up the forum failed: " + what);
}

std::string sealedLooking(int number, std::size_t length) {
    std::string text = "!~!~!";
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; text.size() < length; ++i)
        text += alphabet[(std::size_t(number) * 7919 + i * 31) % alphabet.size()];
    return text + "==";
}

std::string cidOf(int number) {
    std::string digits = std::to_string(number);
    return "Qm" + std::string(44 - digits.size(), 'x') + digits;
}

// The service with a forum of kPosts + kNew posts, and its member's program folder.
class BigForum {
public:
    BigForum() : root_(scratchFolder() + "/bench_refreshtail/") {
        std::filesystem::remove_all(root_);
        require(createFolder(root_), "no scratch folder " + root_);
        options_.logRequests = false;
        options_.dbPath = root_ + "service.db";
        start();
        Config c = defaultConfig();
        c.serviceHost = c.webSite = c.pinataApi = service_->baseUrl();
        c.infuraApi = service_->ipfsApiUrl();
        setConfig(c);
        member_ = root_ + "member/";
        require(createFolder(member_), "no program folder");
        createWorkspace(member_);
        const NewForum forum{member_, kMember, kForum, service_->mintQuibs(1000000), 100, 14};
        require(std::holds_alternative<create::Available>(checkNewForum(forum)), "availability");
        const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 d}"});
        const auto* done = std::get_if<create::Created>(&created);
        require(done && keepForumSecrets(forum, *done).ok(), "creation");
        // Posts go into the store while no service holds the forum's index in memory.
        service_.reset();
        addPosts();
        start();
        c.serviceHost = c.webSite = c.pinataApi = service_->baseUrl();  // a new port
        c.infuraApi = service_->ipfsApiUrl();
        setConfig(c);
        passphrase_ = readSealedText(ProgramFolder(member_).forum(kForum).passphraseFile()).value();
        whole_ = refresh();
        const std::size_t cut = lineStart(whole_, 1 + 5 * std::size_t(kPosts));
        older_ = whole_.substr(0, cut);
        tail_ = whole_.substr(cut);
    }
    ~BigForum() {
        setConfig(defaultConfig());
        service_.reset();
        std::filesystem::remove_all(root_);
    }

    ForumFolder folder() const { return ProgramFolder(member_).forum(kForum); }
    std::string refresh() const {
        const RefreshOutcome outcome = fetchForumIndex(member_, kForum, kMember);
        const auto* done = std::get_if<refresh::Refreshed>(&outcome);
        require(done && done->copyError.empty(),
                "a refresh (outcome " + std::to_string(outcome.index()) + ")");
        return done->index;
    }
    refresh::Refreshed refreshed() const {
        return std::get<refresh::Refreshed>(fetchForumIndex(member_, kForum, kMember));
    }

    const std::string& whole() const { return whole_; }
    const std::string& older() const { return older_; }  // without the last kNew posts
    const std::string& tail() const { return tail_; }     // the last kNew posts' lines
    const std::string& passphrase() const { return passphrase_; }

    static std::size_t lineStart(const std::string& text, std::size_t line) {
        std::size_t at = 0;
        for (; line > 0; --line) at = text.find('\n', at) + 1;
        return at;
    }

private:
    void start() {
        service_ = std::make_unique<service::Service>(options_);
        require(service_->start(), service_->lastError());
    }

    void addPosts() const {
        auto store = service::openStore(options_.dbPath);
        store->write([&](service::Connection& db) {
            for (int n = 0; n < kPosts + kNew; ++n) {
                auto st = db.prepare(
                    "INSERT INTO posts(forum_id, author, tags, title, cid, posted_at) "
                    "VALUES (?,?,?,?,?,?)");
                st.bind(1, kForum).bind(2, "Member" + std::to_string(n % 50));
                st.bind(3, sealedLooking(n, 40)).bind(4, sealedLooking(n + 1, 130));
                st.bind(5, cidOf(n)).bind(6, 1700000000LL + n);
                st.step();
            }
        });
    }

    std::string root_, member_, passphrase_, whole_, older_, tail_;
    service::Options options_;
    std::unique_ptr<service::Service> service_;
};

const BigForum& bigForum() {
    static const BigForum forum;
    return forum;
}

void report(benchmark::State& state, const refresh::Refreshed& done, std::size_t held) {
    if (done.heldPosts != held) state.SkipWithError("the answer was not the expected kind");
    state.counters["answer_bytes"] = double(done.answerBytes);
}

void refreshWhole(benchmark::State& state) {
    const BigForum& forum = bigForum();
    refresh::Refreshed done;
    for (auto _ : state) {
        state.PauseTiming();
        deleteFile(forum.folder().indexFile());
        deleteFile(forum.folder().indexMark());
        state.ResumeTiming();
        done = forum.refreshed();
    }
    report(state, done, 0);
}

void refreshNothingNew(benchmark::State& state) {
    const BigForum& forum = bigForum();
    require(storeWholeIndex(forum.folder(), forum.whole()).ok(), "the stored index");
    refresh::Refreshed done;
    for (auto _ : state) done = forum.refreshed();
    report(state, done, kPosts + kNew);
}

void refreshTenNew(benchmark::State& state) {
    const BigForum& forum = bigForum();
    refresh::Refreshed done;
    for (auto _ : state) {
        state.PauseTiming();
        require(storeWholeIndex(forum.folder(), forum.older()).ok(), "the stored index");
        state.ResumeTiming();
        done = forum.refreshed();
    }
    report(state, done, kPosts);
}

// Ten new posts with sealed titles and tags, as a tail and as a whole 10-post index.
std::string tenSealedPosts(const std::string& passphrase) {
    std::string lines;
    for (int n = 0; n < kNew; ++n)
        lines += "Member1\n!~!~!" + sealString(passphrase, "news,weather") + "\n!~!~!" +
                 sealString(passphrase, "A new post about the weather " + std::to_string(n)) +
                 "\n" + cidOf(kPosts + 100 + n) + "\n1700000000\n";
    return lines;
}

// The records of the open forum and what is new in it, as a posts view holds them.
struct OpenForum {
    std::vector<TMyRec> posts;
    SeenPosts seen;
};

void loadTenIntoOpenForum(benchmark::State& state) {
    const BigForum& forum = bigForum();
    const std::string tail = tenSealedPosts(forum.passphrase());
    OpenForum open;
    open.posts = readIndex(forum.older(), forum.passphrase(), nullptr).posts;
    open.seen.noteLoad(open.posts);
    const std::size_t held = open.posts.size();
    // Room for the new posts, as a list that grows by doubling mostly has: the rare run that
    // must grow it moves every record once, whatever reads the new posts.
    open.posts.reserve(held + kNew);
    std::size_t newPosts = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<TMyRec> added = parseIndexTail(tail, forum.passphrase());
        open.posts.insert(open.posts.end(), std::make_move_iterator(added.begin()),
                          std::make_move_iterator(added.end()));
        open.seen.noteLoad(open.posts);
        newPosts = open.seen.newCount(open.posts);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        open.posts.resize(held);
    }
    if (newPosts != kNew) state.SkipWithError("not every new post counted");
}

void loadTenIntoEmptyForum(benchmark::State& state) {
    const BigForum& forum = bigForum();
    const std::string index = "1000,0\n" + tenSealedPosts(forum.passphrase());
    std::size_t listed = 0;
    for (auto _ : state) {
        OpenForum open;
        open.posts = readIndex(index, forum.passphrase(), nullptr).posts;
        open.seen.noteLoad(open.posts);
        listed = open.posts.size() + open.seen.newCount(open.posts);
    }
    if (listed != kNew) state.SkipWithError("not every post listed");
}

}  // namespace

BENCHMARK(refreshWhole)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(refreshNothingNew)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(refreshTenNew)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(loadTenIntoOpenForum)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(loadTenIntoEmptyForum)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
