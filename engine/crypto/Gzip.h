#pragma once
// gzip files (RFC 1952) over zlib's deflate, whole arrays in memory. Like the rest of engine/crypto,
// nothing here throws: a failure is a result with a message and no partial output.
#include <cstddef>
#include <optional>

#include "engine/crypto/CryptoResult.h"

namespace engine {

// The most a decompression produces when its caller gives no cap: 256 MiB, far above any document, payload or
// backend file the game handles. Bytes beyond it are never written, so a small input that expands without end
// (a "gzip bomb") costs at most this much memory before it is refused.
constexpr std::size_t GzipMaxOutputBytes = std::size_t{256} << 20;
// The block a decompression checks and counts its output in before it allocates the output itself: at most
// the output's size and one block are held at once.
constexpr std::size_t GzipBlockBytes = std::size_t{1} << 20;

// One complete gzip member holding all of `data`, at zlib's default compression level.
// Fails only when zlib does (out of memory).
CryptoResult<ByteBuffer> GzipCompress(ByteView data);

// Everything the gzip file decompresses to: the members one after another, as `gzip -d` reads them.
// Each member's CRC-32 and length are checked; the length stated in a trailer is never used to size
// anything. Fails for input that is empty, not gzip (zlib or raw deflate streams included), corrupt,
// truncated, or followed by bytes that do not start another member, and when the output would pass
// `maxOutputBytes` (GzipMaxOutputBytes when none is given). The data is inflated twice (checked and counted,
// then written into a buffer of its exact size).
CryptoResult<ByteBuffer> GzipDecompress(ByteView data, std::optional<std::size_t> maxOutputBytes = std::nullopt);

}  // namespace engine
