// gzip decompression of any bytes: a result or an error, within memory; what is restored compresses and
// restores to itself again; a cap (from the header's time stamp, which
// decompression ignores) gives the same result or refuses what passes it.
#include "engine/crypto/Gzip.h"
#include "services/CompressionHelper.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    engine::ByteView input(data, size);
    auto restored = engine::GzipDecompress(input);
    try {
        auto helper = CompressionHelper::Decompress(std::span<const std::uint8_t>(data, size));
        if (!restored.Ok() || helper != restored.Value()) __builtin_trap();
    } catch (const CompressionError&) {
        if (restored.Ok()) __builtin_trap();
    }
    if (size > 4) {
        const std::size_t cap = std::size_t{1} << (data[4] % 24);
        auto capped = engine::GzipDecompress(input, cap);
        if (capped.Ok() && (!restored.Ok() || capped.Value() != restored.Value())) __builtin_trap();
        if (!capped.Ok() && restored.Ok() && restored.Value().size() <= cap) __builtin_trap();
    }
    if (restored.Ok()) {
        auto again = engine::GzipCompress(restored.Value());
        if (!again.Ok()) __builtin_trap();
        auto back = engine::GzipDecompress(again.Value());
        if (!back.Ok() || back.Value() != restored.Value()) __builtin_trap();
    }
    return 0;
}
