/*
 * Tests the hot-update payload checks on their own, with no engine or scene: how a digest is
 * written, and how a length and a digest are compared with what the manifest gives.
 * ValidatePayload receives the actual digest as text instead of computing it, so the cases hold
 * AbcSha fixed and vary the rest. A failure arrives as a HotUpdateError, which the Check helper
 * turns into its message for comparison.
 */
#include <gtest/gtest.h>

#include "engine/crypto/CryptoResult.h"
#include "startup/DriverDll.h"
#include "startup/HotUpdateError.h"

namespace {

// The SHA-256 digest of the three bytes "abc"; it also serves as the actual digest in the
// validation cases.
const std::string AbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(ComputeSha256, WritesTheDigestAs64LowerCaseDigits) {
    EXPECT_EQ(DriverDll::ComputeSha256(engine::BytesOf("abc")), AbcSha);
    // Empty input is not an error; it has a digest of its own.
    EXPECT_EQ(DriverDll::ComputeSha256({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The message of the error ValidatePayload raises, or empty when it passes.
std::string Check(const std::string& stage, std::int64_t actualLength, std::int64_t expectedLength,
                  std::optional<std::string> expectedSha) {
    // An exception of another type is not caught here, so it fails the test instead of passing for
    // a payload error.
    try {
        DriverDll::ValidatePayload(stage, actualLength, AbcSha, expectedLength, expectedSha);
        return {};
    } catch (const HotUpdateError& e) {
        EXPECT_EQ(e.Kind(), "InvalidDataError");
        return e.what();
    }
}

// A length of zero or less, and a digest that is absent or empty, each mean "not given" and skip
// that test: 5 against 0 passes. Lengths are compared first, so 3 against 4 with a wrong digest
// reports only the length.
TEST(ValidatePayload, TestsLengthThenDigestOnlyWhereTheManifestGivesThem) {
    std::string upper = AbcSha;
    // toupper needs a value in the range of unsigned char; a negative char would be undefined
    // behaviour.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // It has the full 64 characters, so only its content makes it differ.
    const std::string wrong(64, '0');
    struct Case {
        const char* name;
        std::int64_t actualLength, expectedLength;
        std::optional<std::string> expectedSha;
        std::string message;
    } cases[] = {
        {"both match", 3, 3, AbcSha, ""},
        {"upper-case digest matches", 3, 3, upper, ""},
        {"no tests at all", 3, 0, std::nullopt, ""},
        {"empty digest skips the digest test", 3, 3, "", ""},
        {"negative length skips the length test", 3, -1, AbcSha, ""},
        {"zero length skips the length test", 5, 0, AbcSha, ""},
        {"length mismatch", 3, 4, AbcSha, "Hot-update encrypted length mismatch. actual=3, expected=4."},
        {"length error wins over digest error", 3, 4, wrong,
         "Hot-update encrypted length mismatch. actual=3, expected=4."},
        {"digest mismatch shows both as given", 3, 3, "ABC",
         "Hot-update encrypted SHA-256 mismatch. actual=" + AbcSha + ", expected=ABC."},
        {"a digest prefix is no match", 3, 3, AbcSha.substr(0, 63),
         "Hot-update encrypted SHA-256 mismatch. actual=" + AbcSha + ", expected=" + AbcSha.substr(0, 63) + "."},
        {"control characters of the manifest are escaped", 3, 0, "bad\n[error] forged",
         "Hot-update encrypted SHA-256 mismatch. actual=" + AbcSha + ", expected=bad\\n[error] forged."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Check("encrypted", c.actualLength, c.expectedLength, c.expectedSha), c.message) << c.name;
    // The stage name goes into the message, so the same check can report on encrypted and on plain
    // data.
    EXPECT_EQ(Check("plain", 1, 2, std::nullopt), "Hot-update plain length mismatch. actual=1, expected=2.");
}

TEST(ValidatePayload, TheFullReportNamesTheKindTheMessageAndWhereItWasRaised) {
    try {
        DriverDll::ValidatePayload("plain", 1, AbcSha, 2, std::nullopt);
        // Reached only when nothing was raised.
        FAIL();
    } catch (const HotUpdateError& e) {
        EXPECT_EQ(e.FullReport(),
                  "InvalidDataError: Hot-update plain length mismatch. actual=1, expected=2.\n"
                  "   at DriverDll.ValidatePayload");
    }
}

}  // namespace
