/*
 * Turns the result objects of the engine's gzip calls into plain bytes or an exception. Compress
 * and Decompress both pass their result through ValueOrThrow, the one place where an error becomes
 * a CompressionError.
 */
#include "services/CompressionHelper.h"

#include <string>
#include <string_view>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/crypto/Gzip.h"

namespace {

std::vector<std::uint8_t> ValueOrThrow(engine::CryptoResult<engine::ByteBuffer> result) {
    if (!result) throw CompressionError(result.Error());
    // The result is this function's own parameter, so its value can be moved from without
    // affecting the caller.
    return std::move(result.Value());
}

}  // namespace

std::vector<std::uint8_t> CompressionHelper::Compress(std::span<const std::uint8_t> data) {
    return ValueOrThrow(engine::GzipCompress(data));
}

std::vector<std::uint8_t> CompressionHelper::Decompress(std::span<const std::uint8_t> compressedData,
                                                        std::optional<std::size_t> maxBytes) {
    return ValueOrThrow(engine::GzipDecompress(compressedData, maxBytes));
}

void CompressionHelper::TestCompression() {
    constexpr std::string_view text = "This is a test string to compress and decompress.";
    // The text has 49 characters, so 49 is the original size logged below.
    std::vector<std::uint8_t> original(text.begin(), text.end());
    std::vector<std::uint8_t> compressed = Compress(original);
    engine::Log::Info(engine::Format("Original Size: {0} bytes, Compressed Size: {1} bytes", original.size(),
                                     compressed.size()));
    std::vector<std::uint8_t> restored = Decompress(compressed);
    engine::Log::Info("Decompressed String: " + std::string(restored.begin(), restored.end()));
}
