/*
 * Checks that gzip data survives a round trip, that bad input and oversized output surface as
 * CompressionError, and that the self-test logs the expected lines. Most tests call Compress and
 * Decompress directly, while the self-test is reached through the probe struct and judged by a
 * captured log.
 */
#include "services/CompressionHelper.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

struct CompressionHelperProbe {
    static void TestCompression() { CompressionHelper::TestCompression(); }
};

namespace {

TEST(CompressionHelperTest, RestoresWhatItCompressed) {
    std::vector<std::uint8_t> empty;
    EXPECT_TRUE(CompressionHelper::Decompress(CompressionHelper::Compress(empty)).empty());
    // The zeros and the 255 show that data is handled by length and not as text that ends at a
    // zero byte.
    std::vector<std::uint8_t> bytes{0, 1, 2, 255, 0, 0, 0, 7};
    EXPECT_EQ(CompressionHelper::Decompress(CompressionHelper::Compress(bytes)), bytes);
}

TEST(CompressionHelperTest, DecompressOfDataWithoutGzipHeaderReachesTheCaller) {
    std::vector<std::uint8_t> notGzip{'a', 'b', 'c', 'd'};
    try {
        CompressionHelper::Decompress(notGzip);
        ADD_FAILURE() << "accepted";
    } catch (const CompressionError& e) {
        EXPECT_STREQ(e.what(), "gzip: the input is not gzip data");
    }
}

TEST(CompressionHelperTest, OutputPastTheCallersCapIsAnError) {
    std::vector<std::uint8_t> bytes(5000, 'x');
    auto packed = CompressionHelper::Compress(bytes);
    // The cap is inclusive: 5000 restored bytes fit a cap of 5000, while a cap of 4999 is one byte
    // short and throws.
    EXPECT_EQ(CompressionHelper::Decompress(packed, 5000), bytes);
    EXPECT_THROW(CompressionHelper::Decompress(packed, 4999), CompressionError);
}

TEST(CompressionHelperTest, SelfTestLogsSizesThenTheRestoredText) {
    auto log = engine::Log::Capture();
    CompressionHelperProbe::TestCompression();
    // The default log goes back before the checks, because a failing ASSERT_EQ returns from the
    // test at once.
    engine::Log::ResetToDefault();

    const std::string original = "This is a test string to compress and decompress.";
    // The expected size is computed here because gzip output length depends on the compressor,
    // whereas the 49 bytes of the original text are fixed.
    size_t compressed = CompressionHelper::Compress(std::vector<std::uint8_t>(original.begin(), original.end())).size();
    ASSERT_EQ(log->Lines().size(), 2u);
    EXPECT_EQ(log->Lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(log->Lines()[0].text,
              "Original Size: 49 bytes, Compressed Size: " + std::to_string(compressed) + " bytes");
    EXPECT_EQ(log->Lines()[1].text, "Decompressed String: " + original);
}

}  // namespace
