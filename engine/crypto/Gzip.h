#pragma once
// gzip files (RFC 1952) over zlib's deflate, whole arrays in memory. Like the rest of engine/crypto,
// nothing here throws: a failure is a result with a message and no partial output.
#include "engine/crypto/CryptoResult.h"

namespace engine {

// One complete gzip member holding all of `data`, at zlib's default compression level.
// Fails only when zlib does (out of memory).
CryptoResult<ByteBuffer> GzipCompress(ByteView data);

// Everything the gzip file decompresses to: the members one after another, as `gzip -d` reads them.
// Each member's CRC-32 and length are checked; the length stated in a trailer is never used to size
// anything. Fails for input that is empty, not gzip (zlib or raw deflate streams included), corrupt,
// truncated, or followed by bytes that do not start another member.
CryptoResult<ByteBuffer> GzipDecompress(ByteView data);

}  // namespace engine
