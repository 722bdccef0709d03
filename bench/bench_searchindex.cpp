// The search index at scale: indexing throughput and size, one-word and phrase queries with
// snippets at 10,000 and 100,000 posts, each plain and with its pages sealed under a local key
// (storage/sealedpages.h), today's file scan for the ratio (on fewer files,
// extrapolated), and the start-up check over 100,000 unchanged files.
// The visible text of the posts (about 5 KB each: Zipf-distributed words from a 30,000-word
// vocabulary, some accented words and CJK sentences) is generated straight into the index; only
// the scan and the start-up check write files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "drafts/documentsearch.h"
#include "search/indexsync.h"
#include "search/searchindex.h"
#include "search/searchservice.h"
#include "storage/localkey.h"
#include "storage/sealedpages.h"
#include "storage/textfile.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kTextBytes = 5000;

const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = [] {
        static const char* const syllables[] = {"ka", "lo", "mi", "ren", "tu", "sa", "ve", "dor", "pi", "nel",
                                                "qu", "ba", "ros", "ti", "gan", "fe", "ly", "mor", "ze", "chi"};
        std::vector<std::string> out;
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> pick(0, 19), length(2, 4);
        std::map<std::string, bool> seen;
        while (out.size() < 30000) {
            std::string w;
            for (int n = length(rng); n > 0; --n) w += syllables[pick(rng)];
            if (!seen[w]) {
                seen[w] = true;
                out.push_back(w);
            }
        }
        return out;
    }();
    return words;
}

// Word rank r is drawn with weight 1/(r+1).
std::discrete_distribution<size_t>& zipf() {
    static std::discrete_distribution<size_t> d = [] {
        std::vector<double> weights(vocabulary().size());
        for (size_t r = 0; r < weights.size(); ++r) weights[r] = 1.0 / double(r + 1);
        return std::discrete_distribution<size_t>(weights.begin(), weights.end());
    }();
    return d;
}

QString postText(int index) {
    static const char* const accented[] = {"café", "Việt", "naïve", "résumé", "Phở", "über", "crème brûlée"};
    static const char* const cjk[] = {"東京タワーは高い", "北京大学の図書館", "서울특별시 지하철"};
    std::mt19937 rng(static_cast<unsigned>(index) * 2654435761u + 1);
    auto d = zipf();
    std::string text;
    int n = 0;
    while (text.size() < kTextBytes) {
        text += vocabulary()[d(rng)];
        if (index % 33 == 0 && n % 97 == 5) text += std::string(" ") + accented[(index + n) % 7];
        if (index % 50 == 0 && n % 151 == 7) text += std::string(" ") + cjk[(index + n) % 3];
        text += (++n % 14 == 0) ? ".\n" : " ";
    }
    return QString::fromStdString(text);
}

std::string scratch(const std::string& name) {
    const std::string folder = corvada::scratchFolder() + "/bench_searchindex/" + name + "/";
    fs::remove_all(folder);
    fs::create_directories(folder + "data");
    return folder;
}

struct BuiltIndex {
    std::string root;
    std::unique_ptr<corvada::SearchIndex> index;
    double seconds = 0;
    size_t textBytes = 0;
    bool reused = false;  // opened as a previous run kept it: not built here
};

void fill(BuiltIndex& built, int posts, const std::vector<QString>* texts = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    (void)built.index->begin();
    for (int i = 0; i < posts; ++i) {
        const QString text = texts ? (*texts)[size_t(i)] : postText(i);
        built.textBytes += size_t(text.toUtf8().size());
        char name[32];
        std::snprintf(name, sizeof name, "Qm%08d.rtf", i);
        if (!built.index->put({"data/forums/F/downloaded/", name, 1, 1}, text).ok()) std::abort();
        if (i % 1000 == 999) {
            (void)built.index->commit();
            (void)built.index->begin();
        }
    }
    (void)built.index->commit();
    built.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// BENCH_SEARCHINDEX_KEEP=1 keeps the indexes built (and the key the sealed ones are sealed
// with) after the run, and the next run with it opens them instead of building them again: the
// queries can then be profiled without the minutes of indexing before them.
bool keepIndexes() {
    static const bool keep = !qEnvironmentVariableIsEmpty("BENCH_SEARCHINDEX_KEEP");
    return keep;
}

std::string keptFolder() { return corvada::scratchFolder() + "bench_searchindex_kept/"; }

corvada::LocalKey benchKey() {
    if (!keepIndexes()) return *corvada::LocalKey::generate();
    fs::create_directories(keptFolder());
    const std::string path = keptFolder() + "key";
    bool ok = false;
    if (auto kept = corvada::LocalKey::fromBytes(corvada::readFileBytes(path, &ok)); ok && kept) return *kept;
    corvada::LocalKey key = *corvada::LocalKey::generate();
    const std::string bytes(reinterpret_cast<const char*>(key.data()), corvada::kLocalKeySize);
    if (!corvada::writeTextFile(path, bytes).ok()) std::abort();
    return key;
}

// The pages sealed under a local key (storage/sealedpages.h), for the same index sealed.
const corvada::SealedPages& sealedPages() {
    static std::unique_ptr<corvada::SealedPages> pages = corvada::SealedPages::create(benchKey());
    return *pages;
}

BuiltIndex& indexOf(int posts, bool sealed = false) {
    static std::map<std::pair<int, bool>, BuiltIndex> built;
    BuiltIndex& b = built[{posts, sealed}];
    if (!b.index) {
        const std::string name = "index" + std::to_string(posts) + (sealed ? "sealed" : "");
        if (keepIndexes()) {
            b.root = keptFolder() + name + "/";
            b.reused = fs::exists(corvada::searchIndexPath(b.root));
            if (!b.reused) fs::remove_all(b.root);
            fs::create_directories(b.root + "data");
        } else {
            b.root = scratch(name);
        }
        auto opened = sealed ? corvada::SearchIndex::open(corvada::searchIndexPath(b.root), false, sealedPages().vfsName())
                             : corvada::openOrRenewIndex(b.root, false);
        if (!opened.ok()) std::abort();
        b.index = std::move(opened.value());
        if (b.reused) {
            // Only an index of this many posts, completely built, is taken again.
            auto count = b.index->count("data/forums/F/downloaded/");
            if (!count.ok() || count.value() != posts) std::abort();
        } else {
            fill(b, posts);
        }
    }
    return b;
}

// Per-iteration times as median and 95th percentile, in milliseconds.
struct Times {
    std::vector<double> ms;
    void report(benchmark::State& state) {
        std::sort(ms.begin(), ms.end());
        if (ms.empty()) return;
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    }
};

const char* queryText(int kind) {
    static std::string texts[3];
    if (texts[0].empty()) {
        texts[0] = vocabulary()[500];                                         // in ~15% of posts
        texts[1] = vocabulary()[5000];                                        // in ~1.5%
        texts[2] = "\"" + vocabulary()[10] + " " + vocabulary()[30] + "\"";  // both in nearly every post
    }
    return texts[kind].c_str();
}

// args: posts, query kind (0 common word, 1 rare word, 2 phrase), limit (0: every result),
// 1: the pages sealed (0: plain).
void BM_Query(benchmark::State& state) {
    BuiltIndex& b = indexOf(int(state.range(0)), state.range(3) != 0);
    const corvada::IndexQuery query = corvada::parseIndexQuery(QString::fromStdString(queryText(int(state.range(1)))));
    const size_t limit = size_t(state.range(2));
    Times times;
    size_t hits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto found = b.index->search(query, "data/forums/F/downloaded/", limit, 50);
        times.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!found.ok() || found.value().empty()) state.SkipWithError("no results");
        hits = found.ok() ? found.value().size() : 0;
    }
    times.report(state);
    state.counters["results"] = double(hits);
}

// args: posts, 1: the pages sealed (0: plain).
void BM_IndexSize(benchmark::State& state) {
    BuiltIndex& b = indexOf(int(state.range(0)), state.range(1) != 0);
    if (b.reused) state.SkipWithError("the index was kept from an earlier run, not built by this one");
    for (auto _ : state) benchmark::DoNotOptimize(b.textBytes);
    const double file = double(fs::file_size(corvada::searchIndexPath(b.root)));
    state.counters["index_MB"] = file / 1e6;
    state.counters["text_MB"] = double(b.textBytes) / 1e6;
    state.counters["index_to_text"] = file / double(b.textBytes);
    state.counters["posts_per_s_build"] = double(state.range(0)) / b.seconds;
}

// Indexing on one thread, measured alone on 2,000 posts per iteration into a fresh index (the
// texts are generated before the clock starts).
void BM_Indexing(benchmark::State& state) {
    std::vector<QString> texts;
    for (int i = 0; i < 2000; ++i) texts.push_back(postText(i));
    for (auto _ : state) {
        state.PauseTiming();
        BuiltIndex b;
        b.root = scratch("throughput");
        auto opened = corvada::openOrRenewIndex(b.root, false);
        b.index = std::move(opened.value());
        state.ResumeTiming();
        fill(b, 2000, &texts);
    }
    state.counters["posts_per_s"] = benchmark::Counter(2000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

std::string rtfOf(const QString& text) {
    std::string rtf = "{\\rtf1\\ansi\\deff0 ";
    for (char32_t c : text.toUcs4()) {
        if (c == '\n') rtf += "\\par\n";
        else if (c < 0x80) rtf += char(c);
        else if (c < 0x10000) rtf += "\\u" + std::to_string(int16_t(uint16_t(c))) + "?";
    }
    return rtf + "}";
}

// Today's scan of the files for the same one-word query, on args(0) posts written as RTF.
void BM_Scan(benchmark::State& state) {
    static std::string folder;
    const int posts = int(state.range(0));
    if (folder.empty()) {
        folder = scratch("scan") + "data/edits/";
        fs::create_directories(folder);
        for (int i = 0; i < posts; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Qm%08d.rtf", i);
            if (!corvada::writeTextFile(folder + name, rtfOf(postText(i))).ok()) std::abort();
        }
    }
    Times times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto found = corvada::searchDocuments(folder, queryText(int(state.range(1))), {false, false});
        times.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(found);
    }
    times.report(state);
    state.counters["ms_per_100k_posts"] = state.counters["median_ms"] * 100000.0 / posts;
}

// The start-up check over args(0) unchanged files (small ones: only their size and time are read)
// in four posts folders last changed a minute before. args(1) 0: the folders unchanged since the
// last check; 1: each folder's time moved before every check, so every file is looked at.
void BM_StartupCheck(benchmark::State& state) {
    const int files = int(state.range(0));
    const bool moved = state.range(1) != 0;
    const std::string root = scratch("startup");
    std::vector<std::string> folders;
    for (int f = 0; f < 4; ++f) {
        const std::string folder = root + "data/forums/Forum" + std::to_string(f) + "/downloaded/";
        folders.push_back(folder);
        fs::create_directories(folder);
        for (int i = f; i < files; i += 4) {
            char name[32];
            std::snprintf(name, sizeof name, "Qm%08d.rtf", i);
            if (!corvada::writeTextFile(folder + name, "{\\rtf1 post " + std::to_string(i) + "}").ok()) std::abort();
        }
    }
    time_t folderTime = time(nullptr) - 60;
    auto touchFolders = [&] {
        const timespec t{folderTime++, 0};
        const timespec times[2] = {t, t};
        for (const std::string& folder : folders)
            if (utimensat(AT_FDCWD, folder.c_str(), times, 0) != 0) std::abort();
    };
    touchFolders();
    auto opened = corvada::openOrRenewIndex(root, false);
    if (!opened.ok() || !corvada::syncIndex(*opened.value(), root).ok()) std::abort();
    Times times;
    for (auto _ : state) {
        if (moved) {
            state.PauseTiming();
            touchFolders();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        auto synced = corvada::syncIndex(*opened.value(), root);
        times.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!synced.ok() || synced.value().unchanged != size_t(files)) state.SkipWithError("not up to date");
    }
    times.report(state);
}

}  // namespace

BENCHMARK(BM_Indexing)->Unit(benchmark::kMillisecond)->Iterations(3);
// Each index plain (last argument 0) and with its pages sealed (1).
BENCHMARK(BM_IndexSize)->ArgsProduct({{10000, 100000}, {0, 1}})->Iterations(1);
BENCHMARK(BM_Query)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2}, {50, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_Scan)->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupCheck)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(corvada::scratchFolder() + "/bench_searchindex/");
    return 0;
}
