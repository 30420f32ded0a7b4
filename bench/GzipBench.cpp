// gzip of the in-memory helper on 4 MiB of game-like data (JSON text), compressing and restoring, printed
// beside the system's `gzip -c` / `gzip -dc` on the same bytes measured in the same run, as a ratio of
// throughputs (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Paths.h"
#include "engine/crypto/Gzip.h"

namespace {

const engine::ByteBuffer& Data() {
    static const engine::ByteBuffer data = [] {
        std::string text;
        for (int i = 0; text.size() < (4u << 20); ++i)
            text += "{\"id\":\"card" + std::to_string(i % 97) + "\",\"cost\":" + std::to_string(i % 7) +
                    ",\"terrain\":\"Forest\",\"production\":" + std::to_string(i * 31 % 11) + "}\n";
        return engine::ByteBuffer(text.begin(), text.end());
    }();
    return data;
}

double SystemGzipSeconds(bool decompress) {
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const std::string plain = dir + "/tilecards-gzip-bench.txt", packed = plain + ".gz";
    engine::WriteFileAtomic(plain, std::string(Data().begin(), Data().end()));
    std::string pack = "gzip -c " + plain + " > " + packed;
    if (std::system(pack.c_str()) != 0) return 0;
    std::string cmd = decompress ? "gzip -dc " + packed + " > /dev/null" : "gzip -c " + plain + " > /dev/null";
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        if (std::system(cmd.c_str()) != 0) return 0;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5;
    std::remove(plain.c_str());
    std::remove(packed.c_str());
    return seconds;
}

// `ours` is the mean seconds of one pass of the helper. The system tool also pays for starting a process.
void Report(benchmark::State& state, bool decompress, double ours) {
    double system = SystemGzipSeconds(decompress);
    double mib = static_cast<double>(Data().size()) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Data().size()));
    state.counters["ours_MiB_per_s"] = mib / ours;
    if (system > 0) {
        state.counters["system_MiB_per_s"] = mib / system;
        state.counters["ratio_vs_system"] = system / ours;
    }
}

template <class F>
double TimedLoop(benchmark::State& state, F&& pass) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) pass();
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return total / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_GzipCompress(benchmark::State& state) {
    double ours = TimedLoop(state, [] { benchmark::DoNotOptimize(engine::GzipCompress(Data())); });
    Report(state, false, ours);
}

void BM_GzipDecompress(benchmark::State& state) {
    auto packed = engine::GzipCompress(Data()).Value();
    double ours = TimedLoop(state, [&] { benchmark::DoNotOptimize(engine::GzipDecompress(packed)); });
    Report(state, true, ours);
}

}  // namespace

BENCHMARK(BM_GzipCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
