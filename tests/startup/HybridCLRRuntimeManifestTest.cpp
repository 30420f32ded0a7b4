/*
 * Pins down how HybridCLRRuntimeManifest::FromJson maps JSON text to a record. Three outcomes are
 * kept apart: a record, no record for a JSON null, and a ManifestFormatError for malformed text or
 * a member of the wrong type. Within a record, a member that is left out keeps its default, while
 * an explicit null clears it.
 */
#include "startup/HybridCLRRuntimeManifest.h"

#include <gtest/gtest.h>

namespace {

TEST(HybridCLRRuntimeManifest, AnEmptyObjectGivesTheDefaults) {
    auto m = HybridCLRRuntimeManifest::FromJson("{}");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->hotUpdateAssemblyAddress, "hybridclr/Assembly-Logic.dll");
    EXPECT_EQ(m->hotUpdateAssemblyName, "Assembly-Logic");
    // Lengths default to zero while the digests default to no value, so a reader can tell a digest
    // that was not given. The address list is present but empty, unlike the list in the null test
    // below.
    EXPECT_EQ(m->hotUpdatePlainLength, 0);
    EXPECT_EQ(m->hotUpdateEncryptedLength, 0);
    EXPECT_FALSE(m->hotUpdatePlainSha256);
    EXPECT_FALSE(m->hotUpdateEncryptedSha256);
    ASSERT_TRUE(m->aotMetadataAddresses);
    EXPECT_TRUE(m->aotMetadataAddresses->empty());
}

TEST(HybridCLRRuntimeManifest, ReadsEveryFieldByNameAndIgnoresOtherMembers) {
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold; read through a double
    // it would become 9007199254740992. The values -4 and "AB" show that the parser does not judge
    // whether a length or digest is plausible, so that check is left to the user of the record.
    auto m = HybridCLRRuntimeManifest::FromJson(R"({
        "hotUpdateAssemblyAddress": "code/Logic.dll", "hotUpdateAssemblyName": "Logic",
        "hotUpdatePlainLength": 9007199254740993, "hotUpdateEncryptedLength": -4,
        "hotUpdatePlainSha256": "AB", "hotUpdateEncryptedSha256": "",
        "aotMetadataAddresses": ["aot/a.dll", "aot/b.dll"], "somethingElse": {"x": 1}})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->hotUpdateAssemblyAddress, "code/Logic.dll");
    EXPECT_EQ(m->hotUpdateAssemblyName, "Logic");
    EXPECT_EQ(m->hotUpdatePlainLength, 9007199254740993) << "64-bit integers are read exactly";
    EXPECT_EQ(m->hotUpdateEncryptedLength, -4);
    EXPECT_EQ(m->hotUpdatePlainSha256, "AB");
    EXPECT_EQ(m->hotUpdateEncryptedSha256, "");
    EXPECT_EQ(m->aotMetadataAddresses, (std::vector<std::string>{"aot/a.dll", "aot/b.dll"}));
}

TEST(HybridCLRRuntimeManifest, NullMembersAreNoneAndANullDocumentIsNoRecord) {
    // The address has a default, and null must replace it with no value instead of falling back to
    // it.
    auto m = HybridCLRRuntimeManifest::FromJson(
        R"({"hotUpdateAssemblyAddress": null, "hotUpdatePlainSha256": null, "aotMetadataAddresses": null})");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->hotUpdateAssemblyAddress);
    EXPECT_FALSE(m->hotUpdatePlainSha256);
    EXPECT_FALSE(m->aotMetadataAddresses);
    EXPECT_FALSE(HybridCLRRuntimeManifest::FromJson(" null "));
}

// Columns count from 1 and point at the offending character, or one past the end when the text
// stops early: the second row has 29 characters and reports column 30. "not json" fails at column
// 2, since its 'n' could still begin null. 9223372036854775808 is 2^63, one more than the largest
// signed 64-bit integer. Array entries are counted from 0, so the null after "aot/a.dll" is entry
// 1.
TEST(HybridCLRRuntimeManifest, InvalidFormsRaiseAnErrorSayingWhatIsWrong) {
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"", "hybridclr/manifest: line 1, column 1: syntax error"},
        {"{\"hotUpdateAssemblyAddress\": ", "hybridclr/manifest: line 1, column 30: syntax error"},
        {"{\n\"aotMetadataAddresses\": [\n\"a\",\n]}", "hybridclr/manifest: line 4, column 1: syntax error"},
        {"not json", "hybridclr/manifest: line 1, column 2: syntax error"},
        {R"({"hotUpdateAssemblyAddress": "a", "hotUpdateAssemblyAddress": "b"})",
         "hybridclr/manifest: the key \"hotUpdateAssemblyAddress\" is repeated in one object"},
        {"[1, 2]", "must be a JSON object"},
        {"\"text\"", "must be a JSON object"},
        {R"({"hotUpdateAssemblyAddress": 5})", "'hotUpdateAssemblyAddress' must be a string or null"},
        {R"({"hotUpdatePlainSha256": ["x"]})", "'hotUpdatePlainSha256' must be a string or null"},
        {R"({"hotUpdatePlainLength": "12"})", "'hotUpdatePlainLength' must be an integer"},
        {R"({"hotUpdateEncryptedLength": 1.5})", "'hotUpdateEncryptedLength' must be an integer"},
        {R"({"hotUpdateEncryptedLength": 9223372036854775808})", "beyond the 64-bit integer range"},
        {R"({"aotMetadataAddresses": "aot/a.dll"})", "'aotMetadataAddresses' must be an array"},
        {R"({"aotMetadataAddresses": ["aot/a.dll", null]})", "'aotMetadataAddresses' entry 1 must be a string"},
    };
    for (const auto& c : cases) {
        try {
            HybridCLRRuntimeManifest::FromJson(c.text);
            // ADD_FAILURE does not leave the function, so the remaining rows still run after a row
            // that raised nothing. An exception of another type is not caught here and ends the
            // test as a failure.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ManifestFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

}  // namespace
