// gzip of the in-memory helper against the system's gzip.
// In process: compressing and restoring 4 MiB of game-like data (JSON text), as throughput.
// Whole processes, on one file of the same kind (--file-mib=N, default 48): this program run again as a one-pass
// tool (it reads the file, compresses or restores it whole and writes the result to /dev/null) against `gzip -c`
// and `gzip -dc` started directly, with no shell. Prints the median wall time of each and its peak resident set
// (the child's maxrss) side by side, with their ratios (above 1: ours takes more).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/crypto/Gzip.h"

namespace {

std::string GameLikeText(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "{\"id\":\"card" + std::to_string(i % 97) + "\",\"cost\":" + std::to_string(i % 7) +
                ",\"terrain\":\"Forest\",\"production\":" + std::to_string(i * 31 % 11) + "}\n";
    return text;
}

const engine::ByteBuffer& Data() {
    static const engine::ByteBuffer data = [] {
        std::string text = GameLikeText(4u << 20);
        return engine::ByteBuffer(text.begin(), text.end());
    }();
    return data;
}

template <class F>
double TimedLoop(benchmark::State& state, F&& pass) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) pass();
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return total / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void Throughput(benchmark::State& state, double seconds) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Data().size()));
    state.counters["ours_MiB_per_s"] = static_cast<double>(Data().size()) / (1 << 20) / seconds;
}

void BM_GzipCompress(benchmark::State& state) {
    Throughput(state, TimedLoop(state, [] { benchmark::DoNotOptimize(engine::GzipCompress(Data())); }));
}

void BM_GzipDecompress(benchmark::State& state) {
    auto packed = engine::GzipCompress(Data()).Value();
    Throughput(state, TimedLoop(state, [&] { benchmark::DoNotOptimize(engine::GzipDecompress(packed)); }));
}

BENCHMARK(BM_GzipCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipDecompress)->Unit(benchmark::kMillisecond);

// The child of the whole-process comparison: one pass over `path`, the result to standard output.
int OnePass(const std::string& mode, const std::string& path) {
    if (mode == "start") return 0;  // what starting this program costs by itself
    std::string input;
    if (!engine::ReadFile(path, input)) {
        std::fprintf(stderr, "bench_GzipBench: cannot read %s\n", path.c_str());
        return 1;
    }
    auto result = mode == "compress" ? engine::GzipCompress(engine::BytesOf(input))
                                     : engine::GzipDecompress(engine::BytesOf(input));
    if (!result.Ok()) {
        std::fprintf(stderr, "bench_GzipBench: %s failed: %s\n", mode.c_str(), result.Error().c_str());
        return 1;
    }
    const auto& out = result.Value();
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}

struct ProcessRun {
    double seconds = 0;
    long peakKiB = 0;
};

// The peak resident set of a stopped process (its VmHWM); 0 when unreadable.
long PeakKiB(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return 0;
    long kib = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
    std::fclose(f);
    return kib;
}

// Runs `argv` with its standard output into `outputPath`; false when it cannot start or does not exit with 0.
// The child is traced only to stop it at its exec and at its exit: the time runs between the two, and the peak
// is read at the exit, from the program's own memory. (The rusage of a child also counts the memory of the
// process it was forked from, here this benchmark with its data.)
bool RunProcess(const std::vector<std::string>& argv, const std::string& outputPath, ProcessRun& run) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) {
        std::fprintf(stderr, "bench_GzipBench: cannot open %s: %s\n", outputPath.c_str(), std::strerror(errno));
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in);
    close(out);
    if (pid < 0) {
        std::fprintf(stderr, "bench_GzipBench: cannot fork: %s\n", std::strerror(errno));
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        std::fprintf(stderr, "bench_GzipBench: %s did not start (status %d; 126: no tracing here, 127: not found)\n",
                     args[0], WIFEXITED(status) ? WEXITSTATUS(status) : status);
        return false;
    }
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
    auto start = std::chrono::steady_clock::now();
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (;;) {
        if (waitpid(pid, &status, 0) != pid) return false;
        if (!WIFSTOPPED(status)) break;
        int signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.peakKiB = PeakKiB(pid);
        } else {
            signal = WSTOPSIG(status);  // delivered as it came
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(signal)));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_GzipBench: %s ended with status %d\n", args[0], status);
        return false;
    }
    return true;
}

struct Summary {
    double medianSeconds = 0;
    long peakKiB = 0;
    long outputBytes = 0;
};

// Runs `ours` and `gzip` in turns, `runs` times each, so that both see the same load.
bool Compare(const std::vector<std::string>& ours, const std::vector<std::string>& gzip, const std::string& dir,
             int runs, Summary& oursSummary, Summary& gzipSummary) {
    std::vector<double> oursTimes, gzipTimes;
    const std::string oursOut = dir + "/ours.out", gzipOut = dir + "/gzip.out";
    for (int i = 0; i < runs; ++i) {
        ProcessRun a, b;
        if (!RunProcess(ours, oursOut, a) || !RunProcess(gzip, gzipOut, b)) return false;
        oursTimes.push_back(a.seconds);
        gzipTimes.push_back(b.seconds);
        oursSummary.peakKiB = std::max(oursSummary.peakKiB, a.peakKiB);
        gzipSummary.peakKiB = std::max(gzipSummary.peakKiB, b.peakKiB);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto size = [](const std::string& path) {
        std::string bytes;
        return engine::ReadFile(path, bytes) ? static_cast<long>(bytes.size()) : -1L;
    };
    oursSummary.medianSeconds = median(oursTimes);
    gzipSummary.medianSeconds = median(gzipTimes);
    oursSummary.outputBytes = size(oursOut);
    gzipSummary.outputBytes = size(gzipOut);
    return true;
}

int WholeProcesses(int fileMiB) {
    const int runs = 5;
    char pattern[] = "/tmp/tilecards-gzip-bench-XXXXXX";
    const char* dirName = mkdtemp(pattern);
    if (!dirName) {
        std::perror("bench_GzipBench: mkdtemp");
        return 1;
    }
    const std::string dir = dirName, plain = dir + "/data.json", packed = plain + ".gz";
    if (!engine::WriteFileAtomic(plain, GameLikeText(static_cast<std::size_t>(fileMiB) << 20))) {
        std::fprintf(stderr, "bench_GzipBench: cannot write %s\n", plain.c_str());
        return 1;
    }
    ProcessRun once;
    const std::string self = "/proc/self/exe";
    char exe[4096] = {};
    ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
    const std::string program = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : self;
    bool ok = RunProcess({"gzip", "-c", plain}, packed, once);
    Summary oc, gc, od, gd;
    ProcessRun start;
    ok = ok && RunProcess({program, "--pass", "start", plain}, dir + "/ours.out", start);
    ok = ok && Compare({program, "--pass", "compress", plain}, {"gzip", "-c", plain}, dir, runs, oc, gc) &&
         Compare({program, "--pass", "decompress", packed}, {"gzip", "-dc", packed}, dir, runs, od, gd);
    for (const char* f : {"/data.json", "/data.json.gz", "/ours.out", "/gzip.out"}) std::remove((dir + f).c_str());
    rmdir(dir.c_str());
    if (!ok) return 1;
    std::printf("\nWhole processes on the same %d MiB file (median of %d runs; peak: largest resident set):\n", fileMiB,
                runs);
    std::printf("  %-11s %9s %9s %7s   %9s %9s %7s   %s\n", "", "ours ms", "gzip ms", "time x", "ours MB", "gzip MB",
                "mem x", "output MiB ours / gzip");
    auto row = [](const char* name, const Summary& o, const Summary& g) {
        std::printf("  %-11s %9.1f %9.1f %7.2f   %9.1f %9.1f %7.1f   %.2f / %.2f\n", name, o.medianSeconds * 1e3,
                    g.medianSeconds * 1e3, o.medianSeconds / g.medianSeconds, o.peakKiB / 1024.0, g.peakKiB / 1024.0,
                    static_cast<double>(o.peakKiB) / static_cast<double>(g.peakKiB), o.outputBytes / 1048576.0,
                    g.outputBytes / 1048576.0);
    };
    row("compress", oc, gc);
    row("decompress", od, gd);
    std::printf("  (this program started alone, without a pass: %.1f ms, %.1f MB)\n", start.seconds * 1e3,
                start.peakKiB / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--pass") return OnePass(argv[2], argv[3]);
    int fileMiB = 48;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--file-mib=", 0) == 0) {
            fileMiB = std::atoi(a.c_str() + 11);
            if (fileMiB < 1 || fileMiB > 200) {
                std::fprintf(stderr, "bench_GzipBench: --file-mib must be 1 to 200\n");
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return WholeProcesses(fileMiB);
}
