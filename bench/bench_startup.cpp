// Start-up to the first window with a web site and a service that take connections and never
// answer, beside the same measure for a bare Qt window. Start-up asks the network nothing, so
// the two should stay within about 100 ms of each other.
//
//   QT_QPA_PLATFORM=offscreen bench_startup   (or under xvfb-run -a for a real X server)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/corvadaAbout.h"
#include "app/corvadaMain.h"
#include "app/creationDesc.h"
#include "app/searchForums.h"
#include "app/startupevent.h"
#include "app/userdialogs.h"
#include "storage/textfile.h"

namespace {

using Clock = std::chrono::steady_clock;

// A loopback port whose connections the kernel completes and nobody ever reads or answers.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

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

bool exposed(const QWidget* w) { return w && w->windowHandle() && w->windowHandle()->isExposed(); }

void BM_BareWindow(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        QWidget window;
        window.show();
        while (!exposed(&window)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// As main() does: the four windows, then the step start-up posts to itself, which shows the
// About window (modal) before the main window. The time ends when the About window is exposed.
void BM_StartupToFirstWindow(benchmark::State& state) {
    SilentPort silent;
    const auto home = std::filesystem::temp_directory_path() / ("corvada-bench-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    if (!corvada::writeTextFile((home / "corvada.ini").string(),
                                "[URLS]\nServiceHost=" + silent.url() + "\nWebSite=" + silent.url() + "\n")
             .ok())
        std::abort();
    setenv("CORVADA_HOME", home.c_str(), 1);
    QuietDialogs dialogs;
    corvada::setDialogs(&dialogs);
    for (auto _ : state) {
        const auto start = Clock::now();
        double firstWindow = -1;
        TForm1 form1;
        TForm2 form2;
        TForm3 form3;
        TForm5 form5;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (firstWindow >= 0 || !exposed(modal)) return;
            firstWindow = std::chrono::duration<double>(Clock::now() - start).count();
            modal->close();
        });
        watch.start(0);
        QCoreApplication::sendPostedEvents(&form1, corvada::kDeferredStartupEvent);
        watch.stop();
        if (firstWindow < 0) {
            state.SkipWithError("no first window");
            break;
        }
        state.SetIterationTime(firstWindow);
    }
    corvada::setDialogs(nullptr);
    std::filesystem::remove_all(home);
}

BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
