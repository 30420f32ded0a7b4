// The loader's payload step on a 16 MiB payload: check the enciphered bytes (length, SHA-256), decipher them
// (AES-128-CBC), check the plain bytes (MZ, length, SHA-256). Printed beside what `openssl speed` measures for
// AES-128-CBC decryption and SHA-256 in the same run: the reference time is one SHA-256 pass, one decryption
// pass and one more SHA-256 pass at those speeds, and the ratio compares the two throughputs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/Settings.h"
#include "engine/crypto/Aes.h"
#include "engine/crypto/Sha256.h"
#include "startup/DllDecryptor.h"
#include "startup/DriverDll.h"
#include "startup/HotUpdateKey.h"

namespace {

// 16,777,216 bytes, the length the plain check below expects.
constexpr std::size_t PayloadBytes = 16u << 20;
// Each string has 32 hex digits, which makes the 16 bytes that AES-128 needs for a key and for an
// initial vector. MakePayload enciphers with the same pair that the settings hand to the
// decryption.
const char* const KeyHex = "000102030405060708090a0b0c0d0e0f";
const char* const IvHex = "f0e0d0c0b0a090807060504030201000";

struct Payload {
    engine::ByteBuffer cipher;
    std::string cipherSha, plainSha;
};

const Payload& MakePayload() {
    // Built once and kept: the library may call the benchmark function several times while it
    // looks for an iteration count, and the payload need not be made again.
    static const Payload payload = [] {
        engine::ByteBuffer plain(PayloadBytes);
        // Multiplying by a large odd number and taking middle bits gives varied bytes that are the
        // same in each run; byte 2, for instance, becomes 119.
        for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
        // Set before enciphering and hashing, so the header is covered by both sums and the check
        // in the timed loop finds it.
        plain[0] = 'M';
        plain[1] = 'Z';
        Payload p;
        p.cipher = engine::Aes128CbcEncrypt(*engine::ParseHex(KeyHex), *engine::ParseHex(IvHex), plain).Value();
        p.cipherSha = engine::Sha256Hex(p.cipher).Value();
        p.plainSha = engine::Sha256Hex(plain).Value();
        return p;
    }();
    return payload;
}

void BM_CheckDecipherCheck(benchmark::State& state) {
    // DecryptDllToBytes receives only the cipher bytes, so the key and vector must be in the
    // settings before the loop starts.
    engine::Settings::Override(HotUpdateKeys::KeySetting, std::string(KeyHex));
    engine::Settings::Override(HotUpdateKeys::IvSetting, std::string(IvHex));
    const Payload& p = MakePayload();
    const auto cipherLength = static_cast<std::int64_t>(p.cipher.size());
    for (auto _ : state) {
        // The sum is computed anew in each pass and then compared with the stored one; that
        // hashing is part of the cost being measured, once for the cipher and once for the plain
        // bytes.
        std::string cipherSha = DriverDll::ComputeSha256(p.cipher);
        DriverDll::ValidatePayload("encrypted", cipherLength, cipherSha, cipherLength, p.cipherSha);
        std::vector<std::uint8_t> plain = DllDecryptor::DecryptDllToBytes(p.cipher);
        std::string plainSha = DriverDll::ComputeSha256(plain);
        bool hasMZ = plain.size() >= 2 && plain[0] == 'M' && plain[1] == 'Z';
        // Without this the compiler could drop the header test, as nothing else uses its result.
        benchmark::DoNotOptimize(hasMZ);
        DriverDll::ValidatePayload("plain", static_cast<std::int64_t>(plain.size()), plainSha, PayloadBytes,
                                   p.plainSha);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(PayloadBytes));
}
BENCHMARK(BM_CheckDecipherCheck)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Bytes per second that `openssl speed` gives for `algorithm` on 16 KiB blocks, or none.
std::optional<double> OpenSslSpeed(const std::string& arguments) {
    // -mr asks for machine-readable lines, and error output is thrown away so that it does not mix
    // with the report.
    std::string command = "openssl speed -mr -bytes 16384 -seconds 1 " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::optional<double> speed;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        // Only the "+F:" lines hold results. The speed is the field after the last colon, and a
        // later result line replaces an earlier one. When the tool cannot run, no such line
        // arrives and the result stays empty.
        if (text.rfind("+F:", 0) != 0) continue;
        auto colon = text.rfind(':');
        speed = std::stod(text.substr(colon + 1));
    }
    ::pclose(pipe);
    return speed;
}

class CapturingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The accumulated time is the total in seconds over all iterations, so the division gives
        // seconds for one payload, whatever display unit was registered.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                secondsPerIteration = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    double secondsPerIteration = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto aes = OpenSslSpeed("-evp aes-128-cbc -decrypt");
    auto sha = OpenSslSpeed("-evp sha256");
    const double mib = 1024.0 * 1024.0;
    const double ours = reporter.secondsPerIteration;
    // Also taken when a filter skipped the benchmark, which leaves the time at 0; this guards the
    // divisions below.
    if (!aes || !sha || ours <= 0) {
        std::printf("openssl speed gave no figures; no comparison\n");
        return 0;
    }
    // Size divided by speed gives seconds for each pass. With SHA at 1600 MiB/s and AES at 3200
    // MiB/s that is 10 + 5 + 10 = 25 ms.
    const double reference = PayloadBytes / *sha + PayloadBytes / *aes + PayloadBytes / *sha;
    std::printf("\n16 MiB payload, check + decipher + check:\n");
    std::printf("  ours                    %9.2f ms  %9.1f MiB/s\n", ours * 1e3, PayloadBytes / ours / mib);
    std::printf("  openssl speed AES-128-CBC decrypt        %9.1f MiB/s\n", *aes / mib);
    std::printf("  openssl speed SHA-256                    %9.1f MiB/s\n", *sha / mib);
    std::printf("  reference (SHA + AES + SHA)  %9.2f ms  %9.1f MiB/s\n", reference * 1e3,
                PayloadBytes / reference / mib);
    // Both sides handle the same bytes, so the throughput ratio is the inverse ratio of times: 25
    // ms against 50 ms of ours gives 0.5.
    std::printf("  throughput ratio ours / reference: %.3f\n", reference / ours);
    return 0;
}
