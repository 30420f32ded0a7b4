#pragma once
// gzip compression of whole byte arrays. Every error reaches the caller as a CompressionError, with no
// partial result.
#include <cstdint>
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
    // All the bytes that the gzip stream decompresses to.
    static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> compressedData);

private:
    // Compresses and restores a fixed text and logs both sizes and the restored text. Nothing runs it.
    static void TestCompression();
    friend struct CompressionHelperProbe;
};
