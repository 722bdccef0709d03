// Keeping a forum for offline reading against an in-process reference service on loopback:
// 1,000 posts of 50 KB are published once, before any measurement. Each run then keeps the
// whole forum from a member's program folder with nothing downloaded, with 1 and with 4
// downloads at once. posts_per_s is posts kept per second of wall time over the runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "net/transport.h"
#include "posts/indexflow.h"
#include "posts/offline/keepforum.h"
#include "posts/publishedpost.h"
#include "posts/publishflow.h"
#include "service/server.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

namespace {

using namespace corvada;

// The forum holds 1,000 × 51,200 = 51,200,000 bytes of posts in all, published once by
// publishedForum().
constexpr int kPosts = 1000;
constexpr std::size_t kPostBytes = 50 * 1024;
const std::string kForum = "KeepBenchForum1";
const std::string kCreator(32, 'a');  // machine identities
const std::string kReader(32, 'b');
const std::string kThirdMember(32, 'c');

// A post of kPostBytes of RTF: words in varying order, so it compresses like text does.
std::string postDocument(int number) {
    static const char* const words[] = {"forum", "post", "member", "quib", "the", "of", "and",
                                        "privacy", "editor", "draft", "index", "gateway", "seal",
                                        "weather", "island", "recipe", "toast", "chair"};
    // Seeding with the post number gives each post its own word order, and the same one on every
    // run.
    std::mt19937 rng(number);
    std::uniform_int_distribution<int> pick(0, std::size(words) - 1);
    std::string doc =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
        "\\pard\\f0\\fs22 Post number " + std::to_string(number) + ". ";
    const std::string end = "\\par\n}\n";
    // Every 12th word ends a paragraph. The loop stops at the first word that would overrun the
    // size, so the text before padding never exceeds kPostBytes minus the closing.
    for (int n = 1;; ++n) {
        const std::string word = words[pick(rng)] + std::string(n % 12 == 0 ? "\\par\n" : " ");
        if (doc.size() + word.size() + end.size() > kPostBytes) break;
        doc += word;
    }
    // Spaces pad the post to exactly kPostBytes. For example, with 51,180 bytes written and a
    // 7-byte closing, 13 spaces are added.
    doc.append(kPostBytes - end.size() - doc.size(), ' ');
    return doc + end;
}

// Any failure during setup throws. main catches the exception and exits with status 1 before any
// benchmark runs.
void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("setting up the forum failed: " + what);
}

// The service, the creator's and the reader's program folders, and the published forum.
class PublishedForum {
public:
    // The old scratch tree is wiped first. The service is started and the global config is pointed
    // at it before any flow runs, because the flows read that config. Construction ends by
    // checking that the reader's refreshed index lists exactly kPosts content ids.
    PublishedForum() : root_(scratchFolder() + "/bench_keepoffline/") {
        std::filesystem::remove_all(root_);
        require(createFolder(root_), "no scratch folder " + root_);
        service::Options options;
        options.logRequests = false;
        service_ = std::make_unique<service::Service>(options);
        require(service_->start(), service_->lastError());
        Config c = defaultConfig();
        // Every service, website and upload endpoint goes to the same in-process service on
        // loopback.
        c.serviceHost = c.webSite = c.pinataApi = service_->baseUrl();
        c.infuraApi = service_->ipfsApiUrl();
        c.gatewayPrefix = service_->gatewayPrefix();
        setConfig(c);

        creator_ = programFolder("creator/");
        reader_ = programFolder("reader/");
        makeForum();
        joinMembers();
        publishPosts();
        const RefreshOutcome index = fetchForumIndex(reader_, kForum, kReader);
        const auto* refreshed = std::get_if<refresh::Refreshed>(&index);
        require(refreshed && refreshed->copyError.empty(), "the reader's index");
        require(indexContentIds(refreshedIndex(*refreshed, reader_, kForum)).size() == kPosts,
                "posts in the index");
    }
    // The default config is restored before the service stops, so no later code keeps its URLs.
    ~PublishedForum() {
        setConfig(defaultConfig());
        service_->stop();
        std::filesystem::remove_all(root_);
    }

    // The only gateway given is the local service's, and `parallel` sets how many downloads run at
    // once.
    KeepRequest request(int parallel) const {
        KeepRequest r;
        r.programFolder = reader_;
        r.forumId = kForum;
        r.uhash = kReader;
        r.gateways = {service_->gatewayPrefix()};
        r.parallel = parallel;
        return r;
    }

    // Back to a reader that has downloaded nothing: no post and no record of one.
    void forgetDownloads() const {
        // Only the files inside the reader's downloaded-posts and hashes folders are removed; the
        // folders themselves stay. Errors go into `ec`, so a missing folder is skipped, and every
        // run starts with nothing already kept.
        const ProgramFolder reader(reader_);
        for (const std::string& folder : {reader.forum(kForum).downloaded(), reader.hashes()}) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                std::filesystem::remove(entry.path(), ec);
        }
    }

private:
    std::string programFolder(const std::string& name) const {
        const std::string folder = root_ + name;
        require(createFolder(folder), "no program folder " + folder);
        createWorkspace(folder);
        return folder;
    }

    void makeForum() const {
        const NewForum forum{creator_, kCreator, kForum, service_->mintQuibs(1000000), 100, 14};
        // Availability is checked before creation, and the forum's secrets are kept so that
        // joinMembers can read the editor credentials and the password hash.
        require(std::holds_alternative<create::Available>(checkNewForum(forum)), "availability");
        const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 d}"});
        const auto* done = std::get_if<create::Created>(&created);
        require(done && keepForumSecrets(forum, *done).ok(), "creation");
    }

    // Posting needs three members: the reader joins with the creator's credential text.
    void joinMembers() const {
        const std::string credentials =
            trim(readFileBytes(ProgramFolder(creator_).forum(kForum).editorCredentials()));
        const JoinResult reader =
            joinForum({reader_, kReader, kForum, service_->mintQuibs(100000), credentials, ""});
        require(std::holds_alternative<join::Joined>(reader.outcome), "the reader's joining");
        const Result<std::string> passwordHash = forumPasswordHash(creator_, kForum);
        require(passwordHash.ok(), "the forum's password hash");
        // The third member joins by a bare join request carrying the editor role hash, with an
        // empty first field instead of a program folder.
        require(std::holds_alternative<join::Joined>(sendJoinRequest(
                    {"", kForum, service_->mintQuibs(100000), editorRoleHash(passwordHash.value()),
                     kThirdMember, unixTimeText()})),
                "the third member's joining");
    }

    void publishPosts() const {
        const std::string draft = creator_ + "draft.rtf";
        // One draft file is rewritten and published for each post. Setup stops at the first post
        // that is not published.
        for (int n = 0; n < kPosts; ++n) {
            require(writeTextFile(draft, postDocument(n)).ok(), "writing a draft");
            const PublishOutcome published = publishDraft(
                {creator_, kForum, kCreator, draft, "Post " + std::to_string(n), "bench,"});
            require(std::holds_alternative<publish::Published>(published),
                    "publishing post " + std::to_string(n));
        }
    }

    std::string root_, creator_, reader_;
    std::unique_ptr<service::Service> service_;
};

const PublishedForum& publishedForum() {
    // This function-local static is built once, on the first call, which main makes before any
    // measurement. It is destroyed at exit, and that stops the service and removes the scratch
    // tree.
    static const PublishedForum forum;
    return forum;
}

void keepOffline(benchmark::State& state) {
    const PublishedForum& forum = publishedForum();
    const KeepRequest request = forum.request(static_cast<int>(state.range(0)));
    double seconds = 0;
    long long kept = 0, bytes = 0;
    for (auto _ : state) {
        // Forgetting the downloads is paused out of the timing. `seconds` sums only the
        // keepForumOffline calls, by the steady clock.
        state.PauseTiming();
        forum.forgetDownloads();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const KeepOutcome outcome = keepForumOffline(request);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto* finished = std::get_if<keep::Finished>(&outcome);
        // A run counts only if it downloaded all 1,000 posts, found none already kept and had no
        // failures. Anything else ends the benchmark with an error.
        if (!finished || finished->alreadyKept != 0 || finished->downloaded != kPosts ||
            !finished->failed.empty()) {
            state.SkipWithError("not every post was downloaded by the run");
            return;
        }
        kept += finished->downloaded;
        bytes += finished->bytes;
    }
    // For example, 3 runs of 1,000 posts taking 6 s in total give 500 posts per second.
    state.counters["posts_per_s"] = static_cast<double>(kept) / seconds;
    state.counters["bytes_per_post"] = static_cast<double>(bytes) / static_cast<double>(kept);
}

}  // namespace

BENCHMARK(keepOffline)->ArgName("parallel")->Arg(1)->Arg(4)->Iterations(3)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        const auto start = std::chrono::steady_clock::now();
        // The forum is published here, outside any measurement, and its duration is printed. A
        // setup failure ends the program before any benchmark runs.
        publishedForum();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "published %d posts of %zu bytes in %.1f s (not measured)\n", kPosts,
                     kPostBytes, took.count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
