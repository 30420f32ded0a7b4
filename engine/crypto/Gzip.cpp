#include "engine/crypto/Gzip.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <zlib.h>

namespace engine {
namespace {

constexpr int GzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper only
constexpr size_t MaxChunk = size_t{1} << 30;  // zlib counts in unsigned int

using Result = CryptoResult<ByteBuffer>;

struct GzipFailure {
    std::string message;
};

// Ends the zlib stream on every path, the error paths included.
struct DeflateGuard {
    z_stream* s;
    ~DeflateGuard() { deflateEnd(s); }
};
struct InflateGuard {
    z_stream* s;
    ~InflateGuard() { inflateEnd(s); }
};

std::string ZlibMessage(const z_stream& s, int rc) {
    if (s.msg) return s.msg;
    return "zlib error " + std::to_string(rc);
}

// Makes room for at least `want` more bytes after `used` (never more than `limit` in all) and points the
// stream's output there.
void PrepareOutput(z_stream& s, ByteBuffer& out, size_t used, size_t want, size_t limit = SIZE_MAX) {
    if (out.size() - used < want) out.resize(std::min(std::max(out.size() * 2, used + want), std::max(limit, used)));
    s.next_out = out.data() + used;
    s.avail_out = static_cast<uInt>(std::min(out.size() - used, MaxChunk));
}

// Gives zlib the next chunk of `data` once it has taken the last one (at most MaxChunk: avail_in is 32 bits).
void RefillInput(z_stream& s, ByteView data, size_t consumed) {
    if (s.avail_in != 0 || consumed >= data.size()) return;
    // zlib only reads input, whatever the missing const says.
    s.next_in = const_cast<Bytef*>(data.data() + consumed);
    s.avail_in = static_cast<uInt>(std::min(data.size() - consumed, MaxChunk));
}

}  // namespace

static ByteBuffer Compress(ByteView data) {
    z_stream s{};
    int rc = deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) throw GzipFailure{"gzip: cannot start the compressor: " + ZlibMessage(s, rc)};
    DeflateGuard guard{&s};

    ByteBuffer out(std::min<size_t>(deflateBound(&s, static_cast<uLong>(std::min(data.size(), MaxChunk))),
                                                   MaxChunk));
    size_t consumed = 0;
    size_t produced = 0;
    for (;;) {
        RefillInput(s, data, consumed);
        size_t inBefore = s.avail_in;
        bool last = consumed + inBefore == data.size();
        PrepareOutput(s, out, produced, 64 * 1024);
        size_t outBefore = s.avail_out;
        rc = deflate(&s, last ? Z_FINISH : Z_NO_FLUSH);
        consumed += inBefore - s.avail_in;
        produced += outBefore - s.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw GzipFailure{"gzip: compression failed: " + ZlibMessage(s, rc)};
    }
    out.resize(produced);
    return out;
}

// Inflates every member of `data`. `room(produced)` gives the space for the next output bytes; the output is
// counted, and refused once it passes `cap`. Returns the number of bytes produced.
template <class Room>
static size_t Inflate(ByteView data, size_t cap, Room room) {
    z_stream s{};
    int rc = inflateInit2(&s, GzipWindowBits);
    if (rc != Z_OK) throw GzipFailure{"gzip: cannot start the decompressor: " + ZlibMessage(s, rc)};
    InflateGuard guard{&s};
    size_t consumed = 0;
    size_t produced = 0;
    for (;;) {
        RefillInput(s, data, consumed);
        size_t inBefore = s.avail_in;
        if (s.avail_out == 0) {
            auto [at, size] = room(produced);
            s.next_out = at;
            s.avail_out = static_cast<uInt>(std::min(size, MaxChunk));
        }
        size_t outBefore = s.avail_out;
        rc = inflate(&s, Z_NO_FLUSH);
        consumed += inBefore - s.avail_in;
        produced += outBefore - s.avail_out;
        if (produced > cap)
            throw GzipFailure{"gzip: the data decompresses to more than " + std::to_string(cap) + " bytes"};

        if (rc == Z_STREAM_END) {
            // The member's CRC-32 and length have been checked. Another member may follow.
            if (consumed == data.size()) break;
            size_t left = data.size() - consumed;
            bool nextMember = data[consumed] == 0x1f && (left == 1 || data[consumed + 1] == 0x8b);
            if (!nextMember) throw GzipFailure{"gzip: trailing garbage after the compressed data"};
            uInt keep = s.avail_out;
            Bytef* at = s.next_out;
            rc = inflateReset(&s);
            if (rc != Z_OK) throw GzipFailure{"gzip: " + ZlibMessage(s, rc)};
            s.avail_in = 0;
            s.next_out = at;
            s.avail_out = keep;
            continue;
        }
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) throw GzipFailure{"gzip: corrupt data: " + ZlibMessage(s, rc)};
        if (rc == Z_MEM_ERROR) throw GzipFailure{"gzip: out of memory"};
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw GzipFailure{"gzip: decompression failed: " + ZlibMessage(s, rc)};
        // No more input, room left for output, and the member is not finished: the data was cut short.
        if (consumed == data.size() && s.avail_out > 0) throw GzipFailure{"gzip: the data is truncated"};
    }
    return produced;
}

// Two passes: the first checks the data and counts its output into one reused block, the second fills a
// buffer of exactly that size. A bomb therefore costs one block, and good data its own size and one block,
// never a buffer grown by doubling (which held the old and the new buffer at once: twice the cap).
static ByteBuffer Decompress(ByteView data, size_t cap) {
    if (data.empty()) throw GzipFailure{"gzip: the input is empty"};
    if (data[0] != 0x1f || (data.size() >= 2 && data[1] != 0x8b)) throw GzipFailure{"gzip: the input is not gzip data"};
    size_t total = 0;
    {
        ByteBuffer block(cap < GzipBlockBytes ? cap + 1 : GzipBlockBytes);
        total = Inflate(data, cap, [&](size_t) { return std::pair{block.data(), block.size()}; });
    }
    ByteBuffer out(total);
    std::uint8_t spare = 0;  // room for a byte past `total`, which Inflate refuses
    size_t filled = Inflate(data, total, [&](size_t produced) {
        return produced < out.size() ? std::pair{out.data() + produced, out.size() - produced} : std::pair{&spare, size_t{1}};
    });
    if (filled != total) throw GzipFailure{"gzip: the data changed while it was read"};
    return out;
}

CryptoResult<ByteBuffer> GzipCompress(ByteView data) {
    try {
        return Result::Success(Compress(data));
    } catch (const GzipFailure& f) {
        return Result::Failure(f.message);
    } catch (const std::bad_alloc&) {
        return Result::Failure("gzip: out of memory");
    }
}

CryptoResult<ByteBuffer> GzipDecompress(ByteView data, std::optional<std::size_t> maxOutputBytes) {
    try {
        return Result::Success(Decompress(data, maxOutputBytes.value_or(GzipMaxOutputBytes)));
    } catch (const GzipFailure& f) {
        return Result::Failure(f.message);
    } catch (const std::bad_alloc&) {
        return Result::Failure("gzip: out of memory");
    }
}

}  // namespace engine
