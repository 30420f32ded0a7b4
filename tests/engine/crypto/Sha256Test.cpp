/*
 * Checks SHA-256 and HMAC-SHA-256 against published vectors, and the hex, comparison and random
 * byte helpers with small cases of their own. The digest and random functions return results that
 * can hold an error, so success is asserted before a value is read. Digests are compared as
 * lower-case hex, the form in which the vectors are written.
 */
#include "engine/crypto/Sha256.h"

#include <gtest/gtest.h>

#include "engine/crypto/Hmac.h"
#include "engine/crypto/SecureRandom.h"

namespace engine {
namespace {

TEST(Sha256, MatchesTheStandardVectors) {
    // The 56-byte input is a padding edge case: with the marker byte and the 8-byte length it
    // needs 65 bytes, so it spills into a second 64-byte block. The million letters run through
    // thousands of blocks.
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        auto hex = Sha256Hex(BytesOf(c.input));
        ASSERT_TRUE(hex) << hex.Error();
        EXPECT_EQ(hex.Value(), c.digest) << "input of " << c.input.size() << " bytes";
    }
}

TEST(Hex, WritesLowerCaseAndReadsEitherCase) {
    const ByteBuffer bytes{0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(HexLower(bytes), "000fa0ff");
    EXPECT_EQ(ParseHex("000FA0ff"), bytes);
    // Empty text is valid and gives an empty buffer, which is not the same as the empty optional
    // that bad text gives.
    EXPECT_EQ(ParseHex(""), ByteBuffer{});
    // Covers odd lengths, a letter beyond f, spaces at either end and a 0x prefix; none of them is
    // skipped or trimmed.
    for (const char* bad : {"0", "abc", "0g", " 00", "00 ", "0x00"}) EXPECT_FALSE(ParseHex(bad)) << bad;
}

TEST(HmacSha256, MatchesTheStandardVectors) {
    struct Case {
        ByteBuffer key;
        std::string data;
        const char* mac;
    } cases[] = {
        {ByteBuffer(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {ByteBuffer{'J', 'e', 'f', 'e'}, "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // A key longer than the block is hashed first.
        {ByteBuffer(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {ByteBuffer{}, "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& c : cases) {
        auto mac = HmacSha256(c.key, BytesOf(c.data));
        ASSERT_TRUE(mac) << mac.Error();
        EXPECT_EQ(HexLower(mac.Value()), c.mac) << c.data;
    }
}

TEST(ConstantTimeEqual, ComparesLengthAndEveryByte) {
    const ByteBuffer a{1, 2, 3}, b{1, 2, 4}, c{1, 2};
    EXPECT_TRUE(ConstantTimeEqual(a, a));
    EXPECT_FALSE(ConstantTimeEqual(a, b));
    // c is the beginning of a, so comparing just the bytes they share would wrongly call them
    // equal.
    EXPECT_FALSE(ConstantTimeEqual(a, c));
}

TEST(SecureRandom, GivesTheCountAskedAndDifferentDraws) {
    auto first = SecureRandomBytes(16), second = SecureRandomBytes(16);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first.Value().size(), 16u);
    // Two honest draws of 16 bytes match with a chance of 1 in 2 to the power 128, so equality
    // means the output repeats.
    EXPECT_NE(first.Value(), second.Value());
}

}  // namespace
}  // namespace engine
