#pragma once
// gzip compression of whole byte arrays. Every error reaches the caller as a CompressionError, with no
// partial result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

class CompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CompressionHelper {
public:
    CompressionHelper() = delete;

    // One complete gzip stream of all of `data`, at the default compression level.
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);
    // All the bytes that the gzip stream decompresses to; more than `maxBytes` (without it, the hard ceiling
    // engine::GzipMaxOutputBytes, 256 MiB) is a CompressionError, raised before more is produced.
    static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> compressedData,
                                                std::optional<std::size_t> maxBytes = std::nullopt);

private:
    // Compresses and restores a fixed text and logs both sizes and the restored text. Nothing runs it.
    static void TestCompression();
    friend struct CompressionHelperProbe;
};
