// A metadata supplement reaches the managed runtime only after the catalogue has checked it against the size
// and SHA-256 of the content index: a damaged one fails the load on the loader's usual road, and the runtime
// never sees its bytes. Supplements accepted before it stay accepted.
#include <gtest/gtest.h>

#include "engine/runtime/ManagedRuntime.h"
#include "startup/DriverDll.h"
#include "tests/startup/DriverDllFixture.h"

namespace {

using tilecards_test::Bytes;
using tilecards_test::DriverDllTest;
using tilecards_test::Outcome;
using tilecards_test::Road;

TEST_F(DriverDllTest, ADamagedSupplementIsRefusedBeforeTheRuntimeSeesIt) {
    const std::string first = "hybridclr/aot/First.dll", second = "hybridclr/aot/Second.dll";
    const std::string secondFile = "/hybridclr/aot/1.bytes";  // where the fixture writes the second supplement
    Bytes mutant = smallLibrary;  // two bytes changed inside the metadata, as a damaged download would have them
    mutant[mutant.size() / 2] ^= 0x5a;
    mutant[mutant.size() / 2 + 7] ^= 0x01;
    Bytes truncated(smallLibrary.begin(), smallLibrary.begin() + static_cast<long>(smallLibrary.size() / 3));
    Bytes longer = smallLibrary;
    longer.resize(longer.size() + 512, 0);

    struct Case {
        const char* name;
        Bytes onDisk;             // written over the second supplement after the index was written
        bool recordChecks = true;  // whether the index gives sizes and digests
        std::string because;       // in the loader's warning
    } cases[] = {
        {"two bytes changed", mutant, true, "does not match the SHA-256 its index gives"},
        {"truncated", truncated, true, "bytes; its index gives " + std::to_string(smallLibrary.size())},
        {"longer than its index gives", longer, true, "more than the " + std::to_string(smallLibrary.size())},
        {"no size or digest in the index", smallLibrary, false, "the index records no size"},
    };
    for (const auto& c : cases) {
        SetUp();
        Road road{logic};
        road.supplements = {{first, smallLibrary}, {second, smallLibrary}};
        road.recordChecks = c.recordChecks;
        WriteContent(road);
        tilecards_test::WriteBytes(content + secondFile, c.onDisk);
        std::vector<Bytes> seen;
        engine::ManagedRuntime::SetImageObserver(
            [&](std::span<const std::uint8_t> bytes) { seen.emplace_back(bytes.begin(), bytes.end()); });
        const int acceptedBefore = engine::ManagedRuntime::MetadataSupplementCount();

        Outcome& outcome = RunLoader();
        engine::ManagedRuntime::SetImageObserver(nullptr);

        if (!c.recordChecks) {
            // Without the index's record even the first supplement is refused: nothing reaches the runtime.
            EXPECT_EQ(outcome.errors, std::vector<std::string>{"Failed to load AOT metadata '" + first + "'."});
            EXPECT_TRUE(seen.empty()) << c.name;
        } else {
            EXPECT_EQ(outcome.errors, std::vector<std::string>{"Failed to load AOT metadata '" + second + "'."})
                << c.name;
            EXPECT_EQ(seen, std::vector<Bytes>{smallLibrary}) << c.name << ": only the first supplement is opened";
            EXPECT_EQ(engine::ManagedRuntime::MetadataSupplementCount(), acceptedBefore + 1)
                << c.name << ": the first supplement stays accepted";
        }
        auto warnings = log->Texts(engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_NE(warnings[0].find(c.because), std::string::npos) << c.name << ": " << warnings[0];
        EXPECT_EQ(outcome.completions, 0) << c.name;
        EXPECT_FALSE(DriverDll::IsLoaded()) << c.name << ": the payload is never loaded";
        EXPECT_EQ(engine::Catalogue::HeldHandleCount(), 0) << c.name;
        TearDown();
    }
}

}  // namespace
