/*
 * Loads entries whose file on disk may differ from the size and digest in the index, and checks
 * whether the bytes are delivered or refused. Each case writes the file and its index first, then
 * configures and initialises the catalogue, since the index is read at initialisation. Texts are
 * tried under both check modes; a scene is tried once to show that a refused document opens
 * nothing.
 */
#include "engine/catalogue/EntryCheck.h"

#include <gtest/gtest.h>

#include "tests/engine/catalogue/CatalogueFixture.h"

namespace engine {
namespace {

using tilecards_test::CatalogueTest;

// Local entries are held to the size and SHA-256 their index records, as downloads are: a file changed on disk
// after the index was written never reaches the caller.
TEST_F(CatalogueTest, LocalEntriesWhoseFileDiffersFromTheirIndexAreRefused) {
    const std::string good = "the good bytes";
    const std::string sha = Sha(good);
    std::string twoBytes = good;
    // Turns "the good bytes" into "tHe good cytes". The length stays 14, so a size check passes
    // and only the digest can tell the two apart.
    twoBytes[1] ^= 0x20;
    twoBytes[9] ^= 0x01;
    // An empty size or sha means the index records none. WhenRecorded checks whatever is there,
    // while Required refuses an entry lacking either value even if its bytes are right. Size comes
    // before digest: the truncated row is wrong in both and reports its 5 bytes against 14.
    struct Case {
        const char* name;
        std::string onDisk;
        std::optional<size_t> size;
        std::string sha;
        EntryChecks checks;
        std::string expected;  // the text, or the error report after "error: "
    } cases[] = {
        {"matching", good, good.size(), sha, EntryChecks::Required, good},
        {"nothing recorded", twoBytes, std::nullopt, "", EntryChecks::WhenRecorded, twoBytes},
        {"two bytes changed", twoBytes, good.size(), sha, EntryChecks::WhenRecorded,
         "error: the file of 'a' does not match the SHA-256 its index gives"},
        {"truncated", good.substr(0, 5), good.size(), sha, EntryChecks::WhenRecorded,
         "error: the file of 'a' has 5 bytes; its index gives 14"},
        {"size only, wrong", good, 3, "", EntryChecks::WhenRecorded, ""},  // larger than recorded: refused unread
        {"digest only, changed", twoBytes, std::nullopt, sha, EntryChecks::WhenRecorded,
         "error: the file of 'a' does not match the SHA-256 its index gives"},
        {"required, no digest", good, good.size(), "", EntryChecks::Required,
         "error: the index records no SHA-256 for 'a', and its bytes are only used once checked"},
        {"required, nothing", good, std::nullopt, "", EntryChecks::Required,
         "error: the index records no size for 'a', and its bytes are only used once checked"},
    };
    for (const auto& c : cases) {
        // Starts each row from a fresh directory and an unconfigured catalogue; TearDown at the
        // end of the loop is its partner.
        SetUp();
        Write(local, "a.bin", c.onDisk);
        WriteIndex(local, {Entry("a", "text", "a.bin", c.size, "[]", c.sha)});
        Configure();
        Initialize();
        auto handle = Catalogue::LoadTextAsync("a", c.checks);
        ASSERT_TRUE(Await(handle));
        std::string got = handle.Status() == OperationStatus::Succeeded
                              ? handle.Result()->Text()
                              : "error: " + handle.OperationException().value_or("(none)");
        Catalogue::Release(handle);
        // An empty expectation marks the "size only, wrong" row, whose report is matched by a
        // fragment: 14 bytes on disk against the 3 recorded.
        if (c.expected.empty()) {
            EXPECT_NE(got.find("holds 14 bytes, more than the 3 its index gives"), std::string::npos) << got;
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
        EXPECT_EQ(Catalogue::HeldHandleCount(), 0) << c.name;
        TearDown();
    }
}

TEST_F(CatalogueTest, ASceneWhoseFileDiffersFromItsIndexIsNotBuilt) {
    // The index describes a scene with root A while the file holds root B. Both documents have the
    // same length, so the size matches and the digest decides.
    const std::string scene = R"({"roots": ["A"]})";
    Write(local, "s.json", R"({"roots": ["B"]})");
    WriteIndex(local, {Entry("S", "scene", "s.json", scene.size(), "[]", Sha(scene))});
    Configure();
    Initialize();
    // Taken before the load, so the comparison below does not depend on how many scenes the
    // fixture leaves open.
    const size_t open = SceneManager::OpenScenes().size();
    auto handle = Catalogue::LoadSceneAsync("S", LoadSceneMode::Additive);
    ASSERT_TRUE(Await(handle));
    EXPECT_EQ(handle.OperationException(), "the file of 'S' does not match the SHA-256 its index gives");
    EXPECT_EQ(SceneManager::OpenScenes().size(), open);
    Catalogue::Release(handle);
}

}  // namespace
}  // namespace engine
