// Threading a forum from its index alone, against the flat load of the same index.
//
//   bench_threads   a 100,000-post forum with sealed titles and tags, 50,000 of its posts
//                   replies at random depths up to 30: the flat load (file, unsealing, records,
//                   tags) beside the same load threaded into the conversations list; then a tail
//                   of 10 posts appended flat beside a tail of 10 replies to old threads
//                   appended and threaded. The posts list's model load: the flat list's rows
//                   beside the conversations' rows (threads built, rows listed depth first).
//
//   CORVADA_BENCH_POSTS=2000 bench_threads   the same at a small scale (half of them replies).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "posts/forumindex.h"
#include "posts/forumposts.h"
#include "posts/replytag.h"
#include "posts/threads.h"
#include "storage/sealed.h"
#include "storage/textfile.h"

namespace {

using namespace corvada;

const std::string kPassphrase = "G7#kq!x2Lp9&zR4m";
const int kPosts = [] {
    const char* wanted = std::getenv("CORVADA_BENCH_POSTS");
    const int n = wanted ? std::atoi(wanted) : 0;
    return n > 0 ? n : 100000;
}();
constexpr int kMaxDepth = 30;

std::string cidOf(int i) { return "QmYwAPJzv5CZsnA625s3Xf2nemtYgPpHdWEz" + std::to_string(1000000 + i); }

std::string postLines(int i, const std::string& tags) {
    return "member" + std::to_string(i % 300) + "\n!~!~!" + sealString(kPassphrase, tags) + "\n!~!~!" +
           sealString(kPassphrase, "Weekly notes number " + std::to_string(i) + " on planning") + "\n" + cidOf(i) +
           "\n" + std::to_string(1700000000 + i) + "\n";
}

std::string topicTags(int i) { return "topic" + std::to_string(i % 50) + ", area" + std::to_string(i % 7); }

// Every other post a reply: its depth drawn from 1 to 30, its parent an earlier post one level
// up (the deepest there is when that level is still empty).
class Forum {
public:
    Forum() {
        std::string text = "125000,0\n";
        text.reserve(std::size_t(kPosts) * 200);
        for (int i = 0; i < kPosts; ++i) text += postLines(i, tagsOf(i, i % 2 == 1));
        path_ = (std::filesystem::temp_directory_path() / ("corvada-bench-threads-" + std::to_string(getpid())))
                    .string();
        if (!writeTextFile(path_, text).ok()) std::abort();
        std::string flat, replies;
        for (int i = kPosts; i < kPosts + 10; ++i) {
            flat += postLines(i, topicTags(i));
            // Replies to old threads, first posts and replies alike.
            replies += postLines(i, topicTags(i) + ",~reply:" + cidOf(int(random_() % kPosts)) + ",");
        }
        flatTail_ = parseIndexTail(flat, kPassphrase);
        replyTail_ = parseIndexTail(replies, kPassphrase);
    }
    ~Forum() { std::filesystem::remove(path_); }

    const std::string& path() const { return path_; }
    const std::vector<TMyRec>& flatTail() const { return flatTail_; }
    const std::vector<TMyRec>& replyTail() const { return replyTail_; }

private:
    std::string tagsOf(int i, bool reply) {
        std::string tags = topicTags(i);
        int depth = 0;
        if (reply) {
            int want = 1 + int(random_() % kMaxDepth);
            while (want > 1 && byDepth_[std::size_t(want - 1)].empty()) --want;
            const std::vector<int>& level = byDepth_[std::size_t(want - 1)];
            tags += ",~reply:" + cidOf(level[random_() % level.size()]) + ",";
            depth = want;
        }
        byDepth_[std::size_t(depth)].push_back(i);
        return tags;
    }

    std::mt19937 random_{2026};
    std::vector<std::vector<int>> byDepth_ = std::vector<std::vector<int>>(kMaxDepth + 1);
    std::string path_;
    std::vector<TMyRec> flatTail_, replyTail_;
};

Forum& forum() {
    static Forum f;
    return f;
}

void BM_FlatLoad(benchmark::State& state) {
    const std::string& path = forum().path();
    for (auto _ : state) {
        ForumPosts posts;
        posts.load(readIndexFile(path, kPassphrase, nullptr));
        if (posts.rowCount() != kPosts) state.SkipWithError("posts missing");
    }
}
BENCHMARK(BM_FlatLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ThreadedLoad(benchmark::State& state) {
    const std::string& path = forum().path();
    std::size_t replies = 0;
    for (auto _ : state) {
        ForumPosts posts;
        posts.load(readIndexFile(path, kPassphrase, nullptr));
        Threads threads;
        threads.build(posts.posts());
        const std::vector<Threads::Row> rows = threads.rows();
        if (rows.size() != std::size_t(kPosts)) state.SkipWithError("rows missing");
        replies = std::size_t(kPosts) - std::size_t(std::count_if(rows.begin(), rows.end(),
                                                     [](const Threads::Row& r) { return r.depth == 0; }));
    }
    state.counters["replies"] = double(replies);
}
BENCHMARK(BM_ThreadedLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Each round starts from the loaded forum (copied while the clock is stopped).
void BM_AppendTenPosts(benchmark::State& state) {
    ForumPosts loaded;
    loaded.load(readIndexFile(forum().path(), kPassphrase, nullptr));
    ForumPosts posts;
    for (auto _ : state) {
        state.PauseTiming();
        posts = loaded;
        std::vector<TMyRec> tail = forum().flatTail();
        state.ResumeTiming();
        posts.append(posts.header(), std::move(tail));
    }
    if (posts.posts().size() != std::size_t(kPosts) + 10) state.SkipWithError("posts missing");
}
BENCHMARK(BM_AppendTenPosts)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

void BM_AppendTenReplies(benchmark::State& state) {
    ForumPosts loaded;
    loaded.load(readIndexFile(forum().path(), kPassphrase, nullptr));
    Threads threaded;
    threaded.build(loaded.posts());
    ForumPosts posts;
    Threads threads;
    for (auto _ : state) {
        state.PauseTiming();
        posts = loaded;
        threads = threaded;
        std::vector<TMyRec> tail = forum().replyTail();
        state.ResumeTiming();
        posts.append(posts.header(), std::move(tail));
        threads.append(posts.posts());
    }
    for (std::size_t pos = std::size_t(kPosts); pos < std::size_t(kPosts) + 10; ++pos)
        if (threads.parentOf(pos) == Threads::kNone) state.SkipWithError("reply not placed");
}
BENCHMARK(BM_AppendTenReplies)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

}  // namespace


namespace {
// Threading alone, of the posts already loaded.
void BM_ThreadOnly(benchmark::State& state) {
    ForumPosts loaded;
    loaded.load(readIndexFile(forum().path(), kPassphrase, nullptr));
    for (auto _ : state) {
        Threads threads;
        threads.build(loaded.posts());
        benchmark::DoNotOptimize(threads.rows().data());
    }
}
BENCHMARK(BM_ThreadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The posts list's model load of the same index: the flat list's rows beside the
// conversations' (what the list model reads: rows, their depths and thread heads).
void BM_ListModelLoad(benchmark::State& state) {
    const bool threaded = state.range(0) != 0;
    const std::string& path = forum().path();
    long depthSum = 0;
    for (auto _ : state) {
        ForumPosts posts;
        posts.setThreaded(threaded);
        posts.load(readIndexFile(path, kPassphrase, nullptr));
        if (posts.rowCount() != kPosts) state.SkipWithError("rows missing");
        depthSum = 0;
        for (int row = 0; row < posts.rowCount(); row += 97) depthSum += posts.depthOfRow(row);
        benchmark::DoNotOptimize(depthSum);
    }
    state.SetLabel(threaded ? "conversations" : "flat");
}
BENCHMARK(BM_ListModelLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A round's tail of 10 replies to old threads placed in the conversations list (every post
// listed, none collapsed), beside the flat list's append of 10 posts above.
void BM_ListAppendTenReplies(benchmark::State& state) {
    ForumPosts loaded;
    loaded.setThreaded(true);
    loaded.load(readIndexFile(forum().path(), kPassphrase, nullptr));
    ForumPosts posts;
    for (auto _ : state) {
        state.PauseTiming();
        posts = loaded;
        std::vector<TMyRec> tail = forum().replyTail();
        state.ResumeTiming();
        posts.append(posts.header(), std::move(tail));
    }
    if (posts.rowCount() != kPosts + 10) state.SkipWithError("rows missing");
}
BENCHMARK(BM_ListAppendTenReplies)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);
}  // namespace

BENCHMARK_MAIN();
