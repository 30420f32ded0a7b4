#include "engine/crypto/Gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A fixed seed gives the same bytes in every run, so a failure can be repeated. The cast keeps the
// low 8 bits of each 32-bit draw.
Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gzip-test-XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern and returns a pointer into it, so the
        // string must be writable and path has to copy the name before pattern goes away.
        path = mkdtemp(pattern.data());
    }
    // Runs as well when a failed ASSERT returns from the test early, so no directory stays behind.
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

void WriteBytes(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A failure is recorded without ending the test, and the caller goes on with empty bytes.
Bytes Pack(const Bytes& data) {
    auto result = engine::GzipCompress(data);
    EXPECT_TRUE(result) << result.Error();
    return result ? result.Value() : Bytes{};
}

Bytes Unpack(const Bytes& data) {
    auto result = engine::GzipDecompress(data);
    EXPECT_TRUE(result) << result.Error();
    return result ? result.Value() : Bytes{};
}

// The result is 0 when the command succeeds. In a chain joined with && that means every step did.
int Shell(const std::string& command) { return std::system(command.c_str()); }

TEST(GzipTest, RoundTripsAnyBytes) {
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x00}},
        {"text", Text("This is a test string to compress and decompress.")},
        {"incompressible", RandomBytes(300 * 1024, 1)},
        // Far larger than a guess from the compressed size: the output must keep growing.
        {"highly compressible", Bytes(8 * 1024 * 1024, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = engine::GzipCompress(c.data);
        ASSERT_TRUE(result) << result.Error();
        const Bytes& packed = result.Value();
        // A gzip member has at least a 10-byte header and an 8-byte trailer, even for empty data.
        ASSERT_GE(packed.size(), 18u);
        // 0x1f 0x8b is the signature that opens a gzip member.
        EXPECT_EQ(packed[0], 0x1f);
        EXPECT_EQ(packed[1], 0x8b);
        EXPECT_EQ(Unpack(packed), c.data);
    }
}

TEST(GzipTest, SystemGzipReadsOurOutput) {
    TempDir dir;
    Bytes data = RandomBytes(100 * 1024, 2);
    // Random bytes hardly compress and a long run of one letter compresses very well, so the tool
    // has to read both kinds of data in one file.
    data.insert(data.end(), 50 * 1024, 'z');
    WriteBytes(dir.File("ours.gz"), Pack(data));
    ASSERT_EQ(Shell("gzip -t '" + dir.File("ours.gz") + "'"), 0);
    ASSERT_EQ(Shell("gzip -dc '" + dir.File("ours.gz") + "' > '" + dir.File("out") + "'"), 0);
    EXPECT_EQ(ReadBytes(dir.File("out")), data);
}

TEST(GzipTest, ReadsSystemGzipOutputIncludingConcatenatedMembers) {
    TempDir dir;
    Bytes first = Text("first member, stored with its file name in the header\n");
    Bytes second = RandomBytes(70 * 1024, 3);
    WriteBytes(dir.File("a"), first);
    WriteBytes(dir.File("b"), second);
    // Compressing by name stores the name (FNAME) and time in the header; -9 changes the encoder's choices.
    ASSERT_EQ(Shell("cd '" + dir.File("") + "' && gzip -k a && gzip -9 -k b && cat a.gz b.gz > both.gz"), 0);

    EXPECT_EQ(Unpack(ReadBytes(dir.File("a.gz"))), first);
    // Members joined in one file decompress to their contents joined in the same order.
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(Unpack(ReadBytes(dir.File("both.gz"))), both);

    // The tool reads the same file as a control, confirming that the expected bytes are what gzip
    // itself makes of it.
    ASSERT_EQ(Shell("gzip -dc '" + dir.File("both.gz") + "' > '" + dir.File("both") + "'"), 0);
    EXPECT_EQ(ReadBytes(dir.File("both")), both);
}

TEST(GzipTest, RefusesInputThatIsNotACompleteGzipFile) {
    Bytes data = Text("Some text that is long enough to give a few bytes of deflate data, some text.");
    Bytes good = Pack(data);

    Bytes zlibFormat(compressBound(static_cast<uLong>(data.size())));
    // Holds the room available going in and the bytes written coming out, which is why the buffer
    // is cut to it afterwards.
    uLongf zlibSize = static_cast<uLongf>(zlibFormat.size());
    ASSERT_EQ(compress2(zlibFormat.data(), &zlibSize, data.data(), static_cast<uLong>(data.size()), 6), Z_OK);
    zlibFormat.resize(zlibSize);

    // The trailer is the CRC in four bytes, then the data length in four, low byte first. Counting
    // from the end, 8 is the first byte of the CRC and 4 the first byte of the length.
    auto flipped = [&](size_t fromEnd) {
        Bytes b = good;
        b[b.size() - fromEnd] ^= 0x01;
        return b;
    };
    Bytes badCrc = flipped(8);
    Bytes badLength = flipped(4);
    Bytes badData = good;
    // Index 12 lies past the fixed 10-byte header, so the signature stays intact and the fault has
    // to be found later on.
    badData[12] ^= 0xff;
    Bytes trailing = good;
    trailing.push_back('x');
    Bytes trailingZeros = good;
    trailingZeros.insert(trailingZeros.end(), 4, 0);
    Bytes twoThenTruncated = good;
    // Ten bytes are just the fixed header of a second member, so the input ends before that member
    // has any data.
    twoThenTruncated.insert(twoThenTruncated.end(), good.begin(), good.begin() + 10);
    Bytes statedSizeHuge = good;
    // With all four length bytes set, the trailer claims 4294967295 bytes for a short line of
    // text.
    for (size_t i = 1; i <= 4; ++i) statedSizeHuge[statedSizeHuge.size() - i] = 0xff;

    // The raw deflate case is the zlib data without its 2-byte header and 4-byte checksum, which
    // leaves a stream with no wrapper at all.
    struct Case {
        const char* name;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"plain text", Text("hello")},
        {"zlib format", zlibFormat},
        {"raw deflate", Bytes(zlibFormat.begin() + 2, zlibFormat.end() - 4)},
        {"wrong CRC", badCrc},
        {"wrong length", badLength},
        {"stated size far too large", statedSizeHuge},
        {"corrupt deflate data", badData},
        {"trailing garbage", trailing},
        {"trailing zero bytes", trailingZeros},
        {"second member truncated", twoThenTruncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = engine::GzipDecompress(c.input);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.Error().empty());
    }
}

TEST(GzipTest, RefusesEveryTruncation) {
    Bytes good = Pack(RandomBytes(2000, 4));
    // Goes from one byte up to one byte short of the whole, so cuts inside the header, the data
    // and the trailer are all tried. The empty input is a case of the test above.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(engine::GzipDecompress(std::span(good).first(cut)));
    }
}

// A small input that expands far: one member of 4 MiB of zeros (about 4 KiB packed), repeated.
Bytes Bomb(int members) {
    // Packed once and then copied, since members are independent of each other and a repeated one
    // is still valid.
    Bytes member = Pack(Bytes(4u << 20, 0));
    Bytes bomb;
    for (int i = 0; i < members; ++i) bomb.insert(bomb.end(), member.begin(), member.end());
    return bomb;
}

TEST(GzipTest, OutputPastTheCapIsRefused) {
    Bytes data = RandomBytes(100000, 5);
    Bytes packed = Pack(data);
    EXPECT_EQ(engine::GzipDecompress(packed, data.size()).Value(), data) << "exactly the cap is allowed";
    // One byte below the real size must fail, so the limit is checked exactly: 100000 passes and
    // 99999 does not.
    auto over = engine::GzipDecompress(packed, data.size() - 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.Error(), "gzip: the data decompresses to more than 99999 bytes");

    Bytes bomb = Bomb(80);  // 320 MiB from about 320 KiB
    // The cap of 1048576 bytes is passed within the first 4 MiB member, so the other 79 need not
    // be read.
    auto capped = engine::GzipDecompress(bomb, size_t{1} << 20);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.Error(), "gzip: the data decompresses to more than 1048576 bytes");
    // This expects GzipMaxOutputBytes to be below the 320 MiB the input expands to. If the ceiling
    // is raised past that, the number of members has to grow with it.
    auto ceiling = engine::GzipDecompress(bomb);
    ASSERT_FALSE(ceiling) << "without a cap the hard ceiling holds";
    EXPECT_EQ(ceiling.Error(), "gzip: the data decompresses to more than " +
                                   std::to_string(engine::GzipMaxOutputBytes) + " bytes");
}

// The growth of the peak resident memory of a child process while it decompresses `data` with `cap`, in MiB;
// the child also checks that the result is `expectedSize` bytes, or a refusal when that is 0.
long PeakGrowthMiB(const Bytes& data, size_t cap, size_t expectedSize) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        auto result = engine::GzipDecompress(data, cap);
        bool right = expectedSize ? result && result.Value().size() == expectedSize : !result;
        getrusage(RUSAGE_SELF, &after);
        long growth = right ? (after.ru_maxrss - before.ru_maxrss) / 1024 : -1;
        (void)!write(pipeFds[1], &growth, sizeof growth);
        _exit(0);
    }
    close(pipeFds[1]);
    long growth = -1;
    if (read(pipeFds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return growth;
}

TEST(GzipTest, PeakMemoryStaysWithinTheOutputAndOneBlock) {
    // Leeway for the sanitizers' shadow of the touched memory and the decompressor's own state.
    const long slackMiB = 40;
    Bytes bomb = Bomb(128);  // 512 MiB
    long refused = PeakGrowthMiB(bomb, engine::GzipMaxOutputBytes, 0);
    ASSERT_GE(refused, 0) << "the bomb was not refused";
    EXPECT_LE(refused, static_cast<long>(engine::GzipBlockBytes >> 20) + slackMiB) << "a refused bomb costs one block";

    Bytes good = Bomb(25);  // 100 MiB, within the cap
    long taken = PeakGrowthMiB(good, engine::GzipMaxOutputBytes, size_t{100} << 20);
    ASSERT_GE(taken, 0) << "the data was not read whole";
    EXPECT_LE(taken, 100 + static_cast<long>(engine::GzipBlockBytes >> 20) + slackMiB);
}

}  // namespace
