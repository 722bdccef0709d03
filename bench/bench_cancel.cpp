// How long a flow takes to return after cancel() while its server sends nothing: the time a
// member waits after pressing Cancel. Target: well under 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <variant>

#include "forums/descriptionflow.h"
#include "net/transfercontrol.h"
#include "storage/config.h"
#include "support/slowserver.h"

using namespace corvada;
using Clock = std::chrono::steady_clock;

namespace {

// The server sends the head and stallAfter bytes, then nothing; the cancel comes once the
// transfer has sat idle for idleMs (libcurl's own progress calls are then a second apart).
void BM_CancelStalledFlow(benchmark::State& state) {
    const auto idle = std::chrono::milliseconds(state.range(0));
    test::SlowServer slow({std::string(100000, 'x'), true, 2000});
    Config c = config();
    c.serviceHost = slow.url();
    setConfig(c);
    double worstMs = 0;
    bool allCancelled = true;
    for (auto _ : state) {
        TransferControl control;
        Clock::time_point ended;
        DescriptionOutcome outcome;
        std::thread worker([&] {
            outcome = fetchDescription("aaaa", "BenchForum12345", &control);
            ended = Clock::now();
        });
        while (control.progress().done < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(idle);
        const Clock::time_point start = Clock::now();
        control.cancel();
        worker.join();
        const std::chrono::duration<double> took = ended - start;
        state.SetIterationTime(took.count());
        worstMs = std::max(worstMs, took.count() * 1000);
        allCancelled = allCancelled && std::holds_alternative<describe::Cancelled>(outcome);
    }
    state.counters["worst_ms"] = worstMs;
    if (!allCancelled) state.SkipWithError("a flow ended otherwise than cancelled");
}

}  // namespace

BENCHMARK(BM_CancelStalledFlow)->Arg(0)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
