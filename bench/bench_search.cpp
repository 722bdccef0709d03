// Searching the downloaded documents of a forum: our in-process search against grep -rl over
// the same files, in the same run. 10,000 documents of about 5 KB each are generated once.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "drafts/documentsearch.h"
#include "platform/processlauncher.h"
#include "platform/textsearch.h"
#include "storage/textfile.h"

namespace {

// 10,000 documents of 5,120 bytes make a corpus of about 51 MB, which every absent-word iteration
// reads in full.
constexpr int kDocuments = 10000;
constexpr size_t kDocumentBytes = 5 * 1024;
// Found in no document, so every byte of every file is looked at (the slow case).
const char* const kAbsent = "zebracorn";
// Found in one document in a hundred, split by formatting so only the visible text has it.
const char* const kRare = "quokkaberry";

std::string makeDocument(std::mt19937& rng, int index) {
    static const char* const words[] = {"forum", "post", "member", "quib", "the", "of",
                                        "privacy", "caf\\'e9", "na\\'efve", "editor", "draft",
                                        "index", "r\\u233?sum\\u233?", "gateway", "and", "seal"};
    std::string doc =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil"
        "\\fcharset0 Calibri;}{\\f1\\fswiss Arial;}}\n{\\colortbl ;\\red255\\green0\\blue0;}\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\n\\pard\\sa200\\sl276\\slmult1"
        "\\f0\\fs22\\lang9 ";
    // One generator runs through all documents in order, so each document depends on those before
    // it. The corpus is only reproduced when all of it is generated from seed 7.
    std::uniform_int_distribution<int> pick(0, std::size(words) - 1);
    int n = 0;
    // Stops 40 bytes short to leave room for the optional rare word and the closing \par and
    // brace, so each file ends near kDocumentBytes.
    while (doc.size() < kDocumentBytes - 40) {
        const int r = pick(rng);
        // Words at indexes divisible by 7 (0, 7 and 14) are wrapped in a bold group.
        if (r % 7 == 0) doc += "{\\b ";
        doc += words[r];
        if (r % 7 == 0) doc += "}";
        // Every 12th word ends a paragraph.
        doc += (++n % 12 == 0) ? "\\par\n" : " ";
    }
    // Documents 0, 100, ..., 9900 (100 of them) get the rare word with its middle in an italic
    // group. Their raw bytes never hold the word whole; only the visible text does.
    if (index % 100 == 0) doc += "quok{\\i kab}erry ";
    doc += "\\par\n}\n";
    return doc;
}

struct Corpus {
    std::string folder;
    Corpus() {
        folder = corvada::scratchFolder() + "/bench_search/";
        // Clears files left by an earlier run, so the folder holds exactly kDocuments files.
        std::filesystem::remove_all(folder);
        if (!corvada::createFolder(folder)) std::abort();
        std::mt19937 rng(7);
        for (int i = 0; i < kDocuments; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Qm%08d.rtf", i);
            // Any failure during setup aborts the whole run rather than timing against a partial
            // corpus.
            if (!corvada::writeTextFile(folder + name, makeDocument(rng, i)).ok()) std::abort();
        }
    }
    // The corpus is removed at exit, so every run generates it again.
    ~Corpus() { std::filesystem::remove_all(folder); }
};

const Corpus& corpus() {
    static Corpus c;
    return c;
}

// flags is taken by value, so each capture appends the word and the folder to its own copy.
void grepBaseline(benchmark::State& state, std::vector<std::string> flags) {
    const std::string& folder = corpus().folder;
    flags.push_back(kAbsent);
    flags.push_back(folder);
    for (auto _ : state) {
        bool started = false;
        const std::string out = corvada::runCapture("grep", flags, &started);
        // grep -l prints the names of matching files, and the word is in none. Any output, or grep
        // failing to start, marks the run as an error.
        if (!started || !out.empty()) state.SkipWithError("grep did not run as expected");
    }
}

void rawSearch(benchmark::State& state, bool caseSensitive) {
    const std::string& folder = corpus().folder;
    const corvada::TextMatcher matcher(kAbsent, {caseSensitive, false});
    for (auto _ : state) {
        // Only the absent word is timed here, so any result is reported as an error.
        auto found = corvada::searchRtfFiles(folder, matcher);
        if (!found.empty()) state.SkipWithError("unexpected match");
    }
}

void visibleSearch(benchmark::State& state, const char* text, bool caseSensitive,
                   size_t expected) {
    const std::string& folder = corpus().folder;
    for (auto _ : state) {
        // Works on visible text, where the italic split joins back into one word. expected is 0
        // for the absent word and kDocuments / 100 for the rare one.
        auto found = corvada::searchDocuments(folder, text, {caseSensitive, false});
        if (found.size() != expected) state.SkipWithError("wrong number of matches");
    }
}

}  // namespace

// Real time is used because grep runs in another process, whose CPU time this process does not
// count.
BENCHMARK_CAPTURE(grepBaseline, grep_rl, std::vector<std::string>{"-rlF"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(rawSearch, raw_case_sensitive, true)->Unit(benchmark::kMillisecond)->UseRealTime();
// -i ignores case, paired with the case-ignoring raw search below it.
BENCHMARK_CAPTURE(grepBaseline, grep_rli, std::vector<std::string>{"-rliF"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(rawSearch, raw_ignoring_case, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(visibleSearch, visible_absent, kAbsent, false, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(visibleSearch, visible_split_word, kRare, false, kDocuments / 100)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the corpus before any benchmark runs, so generating it is not counted in the first
    // benchmark's time.
    corpus();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
