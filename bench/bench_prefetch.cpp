// Posts kept before the click, against an in-process reference service on loopback.
//
//   clickToPainted       a click on a kept post of 500 KB until its document is painted in the
//                        post view (two such posts, clicked in turn, so each click loads one)
//   prefetchWhileReading 100 new posts of 50 KB kept behind by the window's prefetcher (two at a
//                        time) while the GUI thread shows a 50 KB post every 100 ms; max_gap_ms is
//                        the longest time between two ticks of a 5 ms timer during the run, as
//                        bench_refreshround measures it (the target is no stall above 50 ms);
//                        over_50ms counts the gaps above 50 ms; max_gap_cpu_ms is the longest
//                        time the GUI thread itself ran between two ticks (its CPU time), which a
//                        machine loaded by other work does not stretch as it does max_gap_ms
//   readingOnly          the same reading and probe for 2 s with nothing kept behind: the
//                        machine's own gaps, to set the figures above against
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>

#include "app/corvadaMain.h"
#include "app/prefetcher.h"
#include "app/userdialogs.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "net/transport.h"
#include "platform/rtf/richmemo.h"
#include "posts/indexflow.h"
#include "posts/postfiles.h"
#include "posts/publishflow.h"
#include "service/server.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

namespace {

using namespace corvada;

constexpr int kNewPosts = 100;
const std::string kForum = "PrefetchBenchForum1";
const std::string kCreator(32, 'a');
const std::string kReader(32, 'b');
const std::string kThirdMember(32, 'c');

void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("setting up failed: " + what);
}

// An RTF post of about `bytes`: words in varying order and paragraphs, as text compresses.
std::string postDocument(int number, std::size_t bytes) {
    static const char* const words[] = {"forum", "post", "member", "quib", "the", "of", "and",
                                        "privacy", "editor", "draft", "index", "gateway", "seal",
                                        "weather", "island", "recipe", "toast", "chair"};
    std::mt19937 rng(number);
    std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
    std::string doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
                      "\\pard\\f0\\fs22 Post number " + std::to_string(number) + ". ";
    for (int n = 1; doc.size() < bytes; ++n) doc += words[pick(rng)] + std::string(n % 12 == 0 ? "\\par\n" : " ");
    return doc + "\\par\n}\n";
}

class QuietDialogs : public UserDialogs {
public:
    void message(const std::string&) override {}
    void error(const std::string&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    void openUrl(const std::string&) override {}
    std::optional<std::string> askText(const std::string&, const std::string&) override { return std::nullopt; }
    std::string choosePicture(const std::string&) override { return {}; }
    std::string chooseFolder(const std::string&) override { return {}; }
};

// The service, a creator who published kNewPosts posts and a reader to whom all are new.
class NewPosts {
public:
    NewPosts() : root_(scratchFolder() + "/bench_prefetch/") {
        std::filesystem::remove_all(root_);
        require(createFolder(root_), "no scratch folder " + root_);
        service::Options options;
        options.logRequests = false;
        service_ = std::make_unique<service::Service>(options);
        require(service_->start(), service_->lastError());
        settings_ = defaultConfig();
        settings_.serviceHost = settings_.webSite = settings_.pinataApi = service_->baseUrl();
        settings_.infuraApi = service_->ipfsApiUrl();
        settings_.gatewayPrefix = service_->gatewayPrefix();
        setConfig(settings_);
        creator_ = programFolder("creator/");
        reader_ = programFolder("reader/");
        const NewForum forum{creator_, kCreator, kForum, service_->mintQuibs(1000000), 100, 14};
        require(std::holds_alternative<create::Available>(checkNewForum(forum)), "availability");
        const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 d}"});
        const auto* done = std::get_if<create::Created>(&created);
        require(done && keepForumSecrets(forum, *done).ok(), "creation");
        const std::string credentials = trim(readFileBytes(ProgramFolder(creator_).forum(kForum).editorCredentials()));
        require(std::holds_alternative<join::Joined>(
                    joinForum({reader_, kReader, kForum, service_->mintQuibs(100000), credentials, ""}).outcome),
                "the reader's joining");
        const Result<std::string> passwordHash = forumPasswordHash(creator_, kForum);
        require(passwordHash.ok() && std::holds_alternative<join::Joined>(sendJoinRequest(
                                         {"", kForum, service_->mintQuibs(100000), editorRoleHash(passwordHash.value()),
                                          kThirdMember, unixTimeText()})),
                "the third member's joining");
        const std::string draft = creator_ + "draft.rtf";
        for (int n = 0; n < kNewPosts; ++n) {
            require(writeTextFile(draft, postDocument(n, 50 * 1024)).ok(), "a draft");
            require(std::holds_alternative<publish::Published>(publishDraft(
                        {creator_, kForum, kCreator, draft, "Post " + std::to_string(n), "bench,"})),
                    "publishing");
        }
        require(std::holds_alternative<refresh::Refreshed>(fetchForumIndex(reader_, kForum, kReader)), "the index");
    }
    ~NewPosts() {
        setConfig(defaultConfig());
        service_->stop();
        std::filesystem::remove_all(root_);
    }

    // Nothing kept and every post new, as after a round that brought them all.
    void reset() const {
        setConfig(settings_);
        const ForumFolder folder = ProgramFolder(reader_).forum(kForum);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder.downloaded(), ec))
            std::filesystem::remove(entry.path(), ec);
        deleteFile(ProgramFolder(reader_).data() + "prefetch.txt");
        require(writeTextFile(folder.seenPosts(), "corvada-seen 1\n0 -\n").ok(), "seen.txt");
    }
    Prefetcher::Steps steps() const { return {reader_, kReader, {service_->gatewayPrefix()}, {}, {}}; }

private:
    std::string programFolder(const std::string& name) const {
        const std::string folder = root_ + name;
        require(createFolder(folder), "no program folder " + folder);
        createWorkspace(folder);
        return folder;
    }

    std::string root_, creator_, reader_;
    Config settings_;
    std::unique_ptr<service::Service> service_;
};

// The event loop under a 5 ms probe while a post of 50 KB is shown every 100 ms, until done()
// says so: the longest gap between ticks (ms) and how many gaps were above 50 ms.
struct Gaps {
    double longestMs = 0;
    int over50 = 0;
    double longestCpuMs = 0;  // of the GUI thread's own time
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
Gaps readWhile(RichMemo& view, const std::function<bool()>& done, const std::function<void()>& start) {
    static const QByteArray reading = QByteArray::fromStdString(postDocument(7, 50 * 1024));
    QElapsedTimer clock;
    qint64 last = 0;
    double lastCpu = threadCpuMs();
    Gaps gaps;
    QEventLoop loop;
    QTimer probe, reader;
    probe.setInterval(5);
    reader.setInterval(100);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = double(now - last) / 1e6;
        gaps.longestMs = std::max(gaps.longestMs, gap);
        gaps.over50 += gap > 50 ? 1 : 0;
        last = now;
        const double cpu = threadCpuMs();
        gaps.longestCpuMs = std::max(gaps.longestCpuMs, cpu - lastCpu);
        lastCpu = cpu;
        if (done()) loop.quit();
    });
    QObject::connect(&reader, &QTimer::timeout, &loop, [&] {
        view.loadRtf(reading);
        view.viewport()->repaint();
    });
    clock.start();
    probe.start();
    reader.start();
    start();
    loop.exec();
    return gaps;
}

void prefetchWhileReading(benchmark::State& state) {
    static const NewPosts posts;
    RichMemo view;
    view.resize(600, 400);
    view.show();
    Gaps worst;
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        posts.reset();
        kept = 0;
        Prefetcher::Steps steps = posts.steps();
        steps.ended = [&](const std::string&, const std::string&, const PostKept& k) { kept += k.ok ? 1 : 0; };
        Prefetcher prefetcher(std::move(steps), nullptr);
        state.ResumeTiming();
        const Gaps gaps = readWhile(view, [&] { return !prefetcher.busy(); }, [&] { prefetcher.prefetch({kForum}, 50); });
        QCoreApplication::processEvents();  // the last posts' ends
        worst.longestMs = std::max(worst.longestMs, gaps.longestMs);
        worst.over50 += gaps.over50;
        worst.longestCpuMs = std::max(worst.longestCpuMs, gaps.longestCpuMs);
        if (kept != kNewPosts) state.SkipWithError(("kept " + std::to_string(kept)).c_str());
    }
    state.counters["max_gap_ms"] = worst.longestMs;
    state.counters["over_50ms"] = worst.over50;
    state.counters["max_gap_cpu_ms"] = worst.longestCpuMs;
    state.counters["posts"] = kNewPosts;
}

void readingOnly(benchmark::State& state) {
    RichMemo view;
    view.resize(600, 400);
    view.show();
    Gaps worst;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const Gaps gaps = readWhile(view, [&] { return clock.elapsed() > 2000; }, [] {});
        worst.longestMs = std::max(worst.longestMs, gaps.longestMs);
        worst.over50 += gaps.over50;
        worst.longestCpuMs = std::max(worst.longestCpuMs, gaps.longestCpuMs);
    }
    state.counters["max_gap_ms"] = worst.longestMs;
    state.counters["over_50ms"] = worst.over50;
    state.counters["max_gap_cpu_ms"] = worst.longestCpuMs;
}

// A window with a forum of two kept posts of 500 KB; with argument 1 the folder has a local key
// in memory and its private files (the kept posts among them) are sealed under it.
void clickToPainted(benchmark::State& state) {
    const bool sealed = state.range(0) == 1;
    const unsigned char key[PrivateKeyVault::kKeySize] = {5, 4, 3, 2, 1};
    if (sealed) PrivateKeyVault::unlock(key);
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("corvada-bench-prefetch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "data" / "forums" / kForum / "downloaded");
    require(writeTextFile((home / "corvada.ini").string(),
                          "[URLS]\nServiceHost=http://127.0.0.1:1\nWebSite=http://127.0.0.1:1\n")
                .ok(),
            "corvada.ini");
    setenv("CORVADA_HOME", home.c_str(), 1);
    QuietDialogs dialogs;
    setDialogs(&dialogs);
    {
        TForm1 form;
        const std::string folder = form.session().programFolder;
        writeSealedText("G7#kq!x2Lp9&zR4m", passphraseFilePath(folder, kForum));
        std::string index = "5,0\n";
        for (const char* cid : {"QmBigPostNumberOne1", "QmBigPostNumberTwo2"}) {
            index += std::string("member\nbench\nA long post\n") + cid + "\n1700000000\n";
            require(writePrivateFile(downloadedDocumentPath(folder, kForum, cid), postDocument(1, 500 * 1024)).ok(),
                    "a kept post");
        }
        require(writeTextFile(indexFilePath(folder, kForum), index).ok(), "the index");
        form.resize(1000, 700);
        form.show();
        form.view.openForumId(kForum);
        form.setNotesMode(NotesMode::Posts);
        form.loadIndex(kForum, "", false);
        QCoreApplication::processEvents();
        int row = 0;
        for (auto _ : state) {
            row = 1 - row;
            form.postsList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            form.postsListClick();
            form.currentPost->viewport()->repaint();
        }
        if (!form.currentPost->toPlainText().startsWith("Post number")) state.SkipWithError("the post was not shown");
    }
    setDialogs(nullptr);
    std::filesystem::remove_all(home);
    PrivateKeyVault::setUnprotected();
}

BENCHMARK(clickToPainted)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(prefetchWhileReading)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readingOnly)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
