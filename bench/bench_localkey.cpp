// Unlocking with the master passphrase: the Argon2id cost chosen on this machine (one lane, at
// least 64 MiB) and the time one unwrapping of the key file then takes, which should stay
// between 0.25 s and 1 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "storage/localkey.h"
#include "storage/textfile.h"

namespace {

void BM_UnlockKeyFile(benchmark::State& state) {
    double perPass = 0;
    const corvada::Argon2Cost cost = corvada::measureArgon2Cost(corvada::kArgon2TargetSeconds, &perPass);
    const std::string folder = corvada::scratchFolder() + "/bench_localkey/";
    std::filesystem::create_directories(folder);
    const std::string path = folder + corvada::kKeyFileName;
    if (!corvada::writeKeyFile(path, *corvada::LocalKey::generate(), "bench passphrase", cost).ok()) std::abort();
    for (auto _ : state) {
        std::optional<corvada::LocalKey> key;
        if (!corvada::readKeyFile(path, "bench passphrase", &key).ok()) state.SkipWithError("not unlocked");
    }
    state.counters["passes"] = cost.passes;
    state.counters["memory_MiB"] = cost.memoryKiB / 1024.0;
    state.counters["s_per_pass"] = perPass;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UnlockKeyFile)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
