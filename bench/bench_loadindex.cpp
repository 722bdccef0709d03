// Loading a forum index whose titles and tags are sealed, against the bare cost of reading the
// same file and CFB-8-decrypting the same fields with OpenSSL in this process.
//
//   bench_loadindex                  both measurements for 10,000 and 100,000 posts, and the
//                                    heap held by 100,000 loaded posts (counter heap_MB)
//   bench_loadindex --write-index N FILE
//                                    writes the stored index of N sealed posts to FILE
//   bench_loadindex --load-once FILE one load of FILE in a fresh process, for sizes where Google
//                                    Benchmark's repetitions take too long (scripts/bench_loadindex.sh
//                                    runs it at 1,000,000 posts): the bare read and decrypt's CPU
//                                    time, the load's CPU time, the peak memory of the load and
//                                    what stays resident after it, then the same for a reload
#include <benchmark/benchmark.h>

#include <QApplication>
#include <malloc.h>
#include <time.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/corvadaMain.h"
#include "app/corvadaapplication.h"
#include "posts/forumindex.h"
#include "posts/postfiles.h"
#include "storage/forumsecrets.h"
#include "storage/folderupgrade.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "app/userdialogs.h"

namespace {

const std::string kForum = "benchforum2024";
const std::string kPassphrase = "G7#kq!x2Lp9&zR4m";

void writeWhole(const std::string& path, const std::string& bytes) {
    if (!corvada::writeTextFile(path, bytes).ok()) std::abort();
}

class QuietDialogs : public corvada::UserDialogs {
public:
    void message(const std::string&) override {}
    void error(const std::string&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    void openUrl(const std::string&) override {}
    std::optional<std::string> askText(const std::string&, const std::string&) override { return std::nullopt; }
    std::string choosePicture(const std::string&) override { return {}; }
    std::string chooseFolder(const std::string&) override { return {}; }
};

// The stored index of `posts` posts with sealed titles and tags.
std::string indexText(int posts) {
    std::string text = "125000,0\n";
    for (int i = 0; i < posts; ++i) {
        text += "member" + std::to_string(i % 300) + "\n";
        text += "!~!~!" + corvada::sealString(kPassphrase, "topic" + std::to_string(i % 50) +
                                                               ", area" + std::to_string(i % 7)) + "\n";
        text += "!~!~!" + corvada::sealString(kPassphrase, "Weekly notes number " +
                                                               std::to_string(i) + " on planning") + "\n";
        text += "QmYwAPJzv5CZsnA625s3Xf2nemtYgPpHdWEz" + std::to_string(1000000 + i) + "\n";
        text += std::to_string(1700000000 + i) + "\n";
    }
    return text;
}

// One program folder with a forum whose stored index holds `posts` posts, and a main window.
class Workspace {
public:
    Workspace() {
        home_ = std::filesystem::temp_directory_path() /
                ("corvada-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_ / "data" / "forums" / kForum / "downloaded");
        writeWhole((home_ / "corvada.ini").string(),
                                "[URLS]\nServiceHost=http://127.0.0.1:1\nWebSite=http://127.0.0.1:1\n");
        setenv("CORVADA_HOME", home_.c_str(), 1);
        corvada::setDialogs(&dialogs_);
        form_ = std::make_unique<TForm1>();
        corvada::writeSealedText(kPassphrase,
                                 corvada::passphraseFilePath(form_->session().programFolder, kForum));
    }
    ~Workspace() {
        form_.reset();
        corvada::setDialogs(nullptr);
        std::filesystem::remove_all(home_);
    }

    TForm1& form() { return *form_; }

    // Writes (once per size) the stored index of `posts` sealed posts and returns its path.
    const std::string& index(int posts) {
        auto& path = indexes_[posts];
        if (!path.empty()) return path;
        path = (home_ / ("index" + std::to_string(posts) + ".txt")).string();
        writeWhole(path, indexText(posts));
        return path;
    }

    void install(int posts) { install(index(posts)); }
    void install(const std::string& path) {
        std::filesystem::copy_file(path, corvada::indexFilePath(form_->session().programFolder, kForum),
                                   std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path home_;
    QuietDialogs dialogs_;
    std::unique_ptr<TForm1> form_;
    std::map<int, std::string> indexes_;
};

std::unique_ptr<Workspace> theWorkspace;

Workspace& workspace() {
    if (!theWorkspace) theWorkspace = std::make_unique<Workspace>();
    return *theWorkspace;
}

// The floor: read the file, find the sealed fields, Base64-decode and CFB-8-decrypt each with
// one OpenSSL context and the key derived once.
size_t bareReadAndDecrypt(const std::string& path) {
    unsigned char key[32], iv[16];
    unsigned int keyLength = 0;
    EVP_Digest(kPassphrase.data(), kPassphrase.size(), key, &keyLength, EVP_sha256(), nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const unsigned char zeros[16] = {0};
    int len = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, iv, &len, zeros, 16);
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cfb8(), nullptr, key, iv);

    std::string decoded, plain;
    const std::string text = corvada::readFileBytes(path);
    size_t bytes = 0, at = 0;
    while ((at = text.find("!~!~!", at)) != std::string::npos) {
        at += 5;
        const size_t end = text.find('\n', at);
        decoded.resize((end - at) / 4 * 3);
        const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                      reinterpret_cast<const unsigned char*>(text.data() + at), int(end - at));
        plain.resize(size_t(n));
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv);
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                          reinterpret_cast<const unsigned char*>(decoded.data()), n);
        bytes += size_t(len);
        at = end;
    }
    EVP_CIPHER_CTX_free(ctx);
    return bytes;
}

void BM_BareReadAndDecrypt(benchmark::State& state) {
    const std::string& path = workspace().index(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(bareReadAndDecrypt(path));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareReadAndDecrypt)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole load of the stored index: passphrase, file, unsealing, posts list, tags list.
void BM_LoadIndex(benchmark::State& state) {
    Workspace& w = workspace();
    w.install(int(state.range(0)));
    TForm1& form = w.form();
    for (auto _ : state) {
        form.loadIndex(kForum, "", false);
        if (form.postsList->count() != state.range(0)) state.SkipWithError("posts missing");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadIndex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the kept forum from the forum list with the service unreachable (ServiceHost is a
// closed port): the time until the double click returns with the posts listed. The refresh
// that fails behind the list is waited for outside the measurement.
// With a second argument of 1 the folder has a local key in memory and its private files
// (passphrase, description, read marks) sealed under it.
void BM_OpenKeptForumUnreachable(benchmark::State& state) {
    Workspace& w = workspace();
    w.install(int(state.range(0)));
    TForm1& form = w.form();
    const std::string& folder = form.session().programFolder;
    writeWhole(corvada::ProgramFolder(folder).forum(kForum).description(), "{\\rtf1 Kept description}");
    const bool sealed = state.range(1) == 1;
    const unsigned char key[corvada::PrivateKeyVault::kKeySize] = {5, 4, 3, 2, 1};
    if (sealed) {
        corvada::PrivateKeyVault::unlock(key);
        if (!corvada::convertProgramFolder(folder).ok()) state.SkipWithError("the folder was not sealed");
    }
    for (auto _ : state) {
        state.PauseTiming();
        form.enterScratchPadMode();
        form.refreshForumList();
        if (!form.joinedForumList->selectForum(QString::fromStdString(kForum))) {
            state.SkipWithError("forum not listed");
            break;
        }
        state.ResumeTiming();
        form.joinedForumListDblClick();
        state.PauseTiming();
        if (form.postsList->count() != state.range(0)) state.SkipWithError("posts missing");
        form.waitForOpeningRefresh();
        if (form.refreshStatusLabel->isHidden()) state.SkipWithError("the refresh did not fail");
        state.ResumeTiming();
    }
    if (!sealed) return;
    // Plain again for the benchmarks after this one.
    std::map<std::string, std::string> plain;
    for (const std::string& path : corvada::privateFilesOf(folder)) plain[path] = corvada::readPrivateFile(path);
    corvada::PrivateKeyVault::setUnprotected();
    for (const auto& [path, bytes] : plain) writeWhole(path, bytes);
}
BENCHMARK(BM_OpenKeptForumUnreachable)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The index reading alone (file, unsealing, records), without the window's lists.
void BM_ReadIndexOnly(benchmark::State& state) {
    const std::string& path = workspace().index(int(state.range(0)));
    for (auto _ : state) {
        corvada::LoadedIndex index = corvada::readIndex(corvada::readFileBytes(path), kPassphrase, nullptr);
        benchmark::DoNotOptimize(index.posts.data());
    }
}
BENCHMARK(BM_ReadIndexOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap held by the loaded posts and tags, measured from an empty list.
void BM_LoadedIndexHeap(benchmark::State& state) {
    Workspace& w = workspace();
    w.install(int(state.range(0)));
    TForm1& form = w.form();
    double megabytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.enterScratchPadMode();  // the forum closed: no posts, no tags
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        form.loadIndex(kForum, "", false);
        state.PauseTiming();
        megabytes = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = megabytes;
}
BENCHMARK(BM_LoadedIndexHeap)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double cpuSeconds() {
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024.0;
    return -1;
}

// The 1,000,000-post case: Google Benchmark would repeat a multi-second load, and the index
// written in this process would stay in its peak memory, so it is written by another run.
int loadOnce(const std::string& path) {
    Workspace& w = workspace();
    w.install(path);
    double bare = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double start = cpuSeconds();
        benchmark::DoNotOptimize(bareReadAndDecrypt(path));
        bare = std::min(bare, cpuSeconds() - start);
    }
    malloc_trim(0);
    // Peak memory counts from here: writing 5 to clear_refs resets VmHWM to the current VmRSS.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = statusMegabytes("VmRSS");
    const double start = cpuSeconds();
    w.form().loadIndex(kForum, "", false);
    const double load = cpuSeconds() - start;
    const double peak = statusMegabytes("VmHWM");
    const double unTrimmed = statusMegabytes("VmRSS");
    malloc_trim(0);
    const double resident = statusMegabytes("VmRSS");
    const int posts = w.form().postsList->count();
    std::printf("posts %d\nbare_cpu_s %.3f\nload_cpu_s %.3f\nx_cpu %.2f\n", posts, bare, load, load / bare);
    std::printf("rss_before_MB %.1f\npeak_MB %.1f\nresident_MB %.1f\nresident_untrimmed_MB %.1f\n", before,
                peak, resident, unTrimmed);
    std::printf("x_peak %.2f\nx_peak_of_growth %.2f\n", peak / resident, (peak - before) / (resident - before));
    // Loading the same forum again (after a refresh that brought the whole index, say).
    std::ofstream("/proc/self/clear_refs") << "5";
    const double reloadStart = cpuSeconds();
    w.form().loadIndex(kForum, "", false);
    const double reload = cpuSeconds() - reloadStart;
    const double reloadPeak = statusMegabytes("VmHWM");
    malloc_trim(0);
    std::printf("reload_cpu_s %.3f\nreload_peak_MB %.1f\nreload_resident_MB %.1f\n", reload, reloadPeak,
                statusMegabytes("VmRSS"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write-index") {
        std::ofstream(argv[3], std::ios::binary) << indexText(std::atoi(argv[2]));
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    corvada::CorvadaApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--load-once") {
        const int status = loadOnce(argv[2]);
        theWorkspace.reset();
        return status;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theWorkspace.reset();  // windows go before the application object
    return 0;
}
