#pragma once
// gzip files (RFC 1952) over zlib's deflate, whole arrays in memory.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace engine {

class GzipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One complete gzip member holding all of `data`, at zlib's default compression level.
// Throws GzipError when zlib fails (it does so only when out of memory).
std::vector<std::uint8_t> GzipCompress(std::span<const std::uint8_t> data);

// Everything the gzip file decompresses to: the members one after another, as `gzip -d` reads them.
// Each member's CRC-32 and length are checked; the length stated in a trailer is never used to size
// anything. Throws GzipError, with nothing returned, for input that is empty, not gzip (zlib or raw
// deflate streams included), corrupt, truncated, or followed by bytes that do not start another member.
std::vector<std::uint8_t> GzipDecompress(std::span<const std::uint8_t> data);

}  // namespace engine
