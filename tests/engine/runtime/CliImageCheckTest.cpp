/*
 * Checks that a sound managed image is accepted, that one cut short or damaged is refused with a
 * reason, and that the runtime does not open a refused one. One small library is compiled for the
 * whole suite, and each damaged case works on its own copy of it.
 */
#include "engine/runtime/CliImageCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/runtime/ManagedRuntime.h"
#include "tests/engine/runtime/ToolFixtures.h"

namespace engine {
namespace {

using tilecards_test::Bytes;

class CliImageCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new tilecards_test::ScratchDir;
        library = tilecards_test::CompileCSharp(*dir, "Small.dll", {"public class Small { public int X; }"});
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    // A failed compile stops each test here, before its body searches or cuts a library that has
    // no bytes.
    void SetUp() override { ASSERT_FALSE(library.empty()) << "the C# fixture did not compile"; }

    // Offset of the first occurrence of `marker` in `bytes`.
    static size_t Find(const Bytes& bytes, const char* marker, size_t length) {
        // The length is passed in because the marker for the table stream includes a zero byte,
        // where a string length would stop.
        auto it = std::search(bytes.begin(), bytes.end(), marker, marker + length);
        EXPECT_NE(it, bytes.end()) << marker;
        return static_cast<size_t>(it - bytes.begin());
    }

    static inline tilecards_test::ScratchDir* dir = nullptr;
    static inline Bytes library;
};

TEST_F(CliImageCheckTest, SoundImagesPass) {
    EXPECT_EQ(CheckCliImage(library), "");
    EXPECT_EQ(CheckCliImage(tilecards_test::ReadBytes(ManagedRuntime::CoreLibraryPath())), "");
}

TEST_F(CliImageCheckTest, EveryTruncationIsRefused) {
    // The full size is left out, since the whole library is sound.
    for (size_t length = 0; length < library.size(); ++length)
        EXPECT_NE(CheckCliImage(std::span(library).first(length)), "") << "the first " << length << " bytes";
}

TEST_F(CliImageCheckTest, HeadersPointingOutsideTheImageAreRefused) {
    auto set32 = [](Bytes& b, size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // The metadata root begins with BSJB. The length of the version text is 12 bytes further on,
    // and stream offsets count from this root.
    const size_t root = Find(library, "BSJB", 4);
    const size_t tables = Find(library, "#~\0", 3);  // its header: offset and size come just before the name
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        const char* expected;
    } cases[] = {
        {"PE header far away", [&](Bytes& b) { set32(b, 0x3c, 0xfffffff0u); }, "no PE signature"},
        {"metadata signature", [&](Bytes& b) { b[root] = 'X'; }, "the metadata root has no signature"},
        {"version text length", [&](Bytes& b) { set32(b, root + 12, 0x7fffffffu); }, "the metadata version text is malformed"},
        {"table stream size", [&](Bytes& b) { set32(b, tables - 4, 0x7fffffffu); }, "the stream #~ lies outside the metadata"},
        {"table row count", [&](Bytes& b) {
             // Joins the three low bytes of the stream's little-endian offset, enough for any
             // offset below 16 MB, and adds the root. The row counts follow the 24 fixed bytes at
             // the start of the table stream.
             const size_t stream = root + (b[tables - 8] | b[tables - 7] << 8 | b[tables - 6] << 16);
             set32(b, stream + 24, 0x00ffffffu);  // the first table's row count
         }, "the tables are larger than the table stream"},
    };
    for (const auto& c : cases) {
        Bytes spoiled = library;
        c.spoil(spoiled);
        EXPECT_EQ(CheckCliImage(spoiled), c.expected) << c.name;
        std::vector<size_t> opened;
        // Records the size of each image the runtime opens, and neither way of loading below may
        // add one. The lambda refers to a vector local to this pass, so the observer has to be
        // removed before the pass ends.
        ManagedRuntime::SetImageObserver([&](std::span<const std::uint8_t> b) { opened.push_back(b.size()); });
        EXPECT_EQ(ManagedRuntime::LoadMetadataSupplement(spoiled), MetadataLoadResult::NotCliImage) << c.name;
        EXPECT_FALSE(ManagedRuntime::LoadAssembly(spoiled, "Spoiled.dll").assembly) << c.name;
        ManagedRuntime::SetImageObserver(nullptr);
        EXPECT_TRUE(opened.empty()) << c.name << ": the runtime never opens a refused image";
    }
}

}  // namespace
}  // namespace engine
