/*
 * Tests AES-128-CBC encryption and decryption against a published vector, against the system's
 * openssl tool and with input that must be refused. Both functions return a result holding either
 * bytes or an error text, so the tests check for success before they read the value. Much of the
 * checking concerns padding: encryption adds 1 to 16 bytes to reach a whole number of blocks, and
 * decryption has to verify and remove them. The tests that compare with the tool need an openssl
 * command on the path and a writable temporary directory.
 */
#include "engine/crypto/Aes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "engine/crypto/Sha256.h"

namespace engine {
namespace {

// Bad text is recorded as a failure and becomes an empty buffer, so the caller goes on without
// reading an optional that holds nothing.
ByteBuffer Hex(std::string_view text) {
    auto bytes = ParseHex(text);
    EXPECT_TRUE(bytes) << text;
    return bytes.value_or(ByteBuffer{});
}

const ByteBuffer NistKey = Hex("2b7e151628aed2a6abf7158809cf4f3c");
const ByteBuffer NistIv = Hex("000102030405060708090a0b0c0d0e0f");
// Four whole blocks, 64 bytes. Because nothing is left over, encryption has to append a full block
// of padding, not a partial one.
const ByteBuffer NistPlain = Hex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const ByteBuffer NistCipher = Hex(
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");

// Runs the system's openssl on `input` and returns what it wrote; fails the test when it does not succeed.
ByteBuffer RunOpenSsl(const std::string& arguments, const ByteBuffer& input) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("tilecards-aes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto in = dir / "in.bin", out = dir / "out.bin";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // openssl opens the file.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size());
    std::string command = "openssl " + arguments + " -in " + in.string() + " -out " + out.string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream result(out, std::ios::binary);
    ByteBuffer bytes{std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(dir);
    return bytes;
}

std::string CliKeyArguments(const ByteBuffer& key, const ByteBuffer& iv) {
    // With -K and -iv openssl takes the key and vector as raw hex and derives nothing from a
    // passphrase, so both sides work with the same bytes.
    return "-K " + HexLower(key) + " -iv " + HexLower(iv);
}

TEST(Aes128Cbc, MatchesTheStandardVectorAndAddsOneWholePaddingBlock) {
    auto sealed = Aes128CbcEncrypt(NistKey, NistIv, NistPlain);
    ASSERT_TRUE(sealed) << sealed.Error();
    ASSERT_EQ(sealed.Value().size(), NistPlain.size() + AesBlockSize);
    // The published vector has no padding, so only the first 64 of the 80 bytes are compared with
    // it; the last 16 are the enciphered padding block.
    EXPECT_EQ(ByteBuffer(sealed.Value().begin(), sealed.Value().begin() + 64), NistCipher);

    auto opened = Aes128CbcDecrypt(NistKey, NistIv, sealed.Value());
    ASSERT_TRUE(opened) << opened.Error();
    EXPECT_EQ(opened.Value(), NistPlain);
}

TEST(Aes128Cbc, ReadsAndWritesWhatTheOpensslToolDoes) {
    // 1000 bytes are 62 blocks and 8 bytes over, so this covers partial padding: 8 bytes are added
    // and the ciphertext is 1008 bytes long.
    ByteBuffer plain(1000);
    // The cast keeps the low byte. The values run 3, 10, 17 and so on, and repeat only after 256
    // bytes, so swapped or repeated neighbouring blocks would show.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::string keys = CliKeyArguments(NistKey, NistIv);

    ByteBuffer fromTool = RunOpenSsl("enc -aes-128-cbc " + keys, plain);
    auto opened = Aes128CbcDecrypt(NistKey, NistIv, fromTool);
    ASSERT_TRUE(opened) << opened.Error();
    EXPECT_EQ(opened.Value(), plain);

    // The other direction is checked by letting the tool decrypt our output, so an error that our
    // two functions share cannot cancel itself out.
    auto sealed = Aes128CbcEncrypt(NistKey, NistIv, plain);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(RunOpenSsl("enc -d -aes-128-cbc " + keys, sealed.Value()), plain);
}

TEST(Aes128Cbc, EmptyPlainTextBecomesOnePaddingBlock) {
    auto sealed = Aes128CbcEncrypt(NistKey, NistIv, {});
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed.Value().size(), AesBlockSize);
    auto opened = Aes128CbcDecrypt(NistKey, NistIv, sealed.Value());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened.Value().empty());
}

TEST(Aes128Cbc, WrongIvAloneChangesOnlyTheFirstBlock) {
    auto sealed = Aes128CbcEncrypt(NistKey, NistIv, NistPlain);
    ASSERT_TRUE(sealed);
    ByteBuffer otherIv = NistIv;
    // CBC combines the vector with the first block after deciphering it, so inverting byte 0 here
    // inverts byte 0 of the plain text and leaves the later blocks as they were.
    otherIv[0] ^= 0xff;
    auto opened = Aes128CbcDecrypt(NistKey, otherIv, sealed.Value());
    ASSERT_TRUE(opened) << "no cipher error is possible: the padding is in the last block";
    EXPECT_NE(opened.Value()[0], NistPlain[0]);
    EXPECT_EQ(ByteBuffer(opened.Value().begin() + 16, opened.Value().end()),
              ByteBuffer(NistPlain.begin() + 16, NistPlain.end()));
}

TEST(Aes128Cbc, RefusesBadInputWithAMessageNamingTheFault) {
    auto sealed = Aes128CbcEncrypt(NistKey, NistIv, NistPlain);
    ASSERT_TRUE(sealed);
    // One byte short of 80 gives the 79 that the error message must name.
    ByteBuffer truncated(sealed.Value().begin(), sealed.Value().end() - 1);
    // One block of zeros enciphered without padding: its last byte deciphers to 0, which no padding ends with.
    ByteBuffer zeroPadding = RunOpenSsl("enc -aes-128-cbc -nopad " + CliKeyArguments(NistKey, NistIv),
                                        ByteBuffer(AesBlockSize, 0));
    ByteBuffer wrongKey = NistKey;
    wrongKey[5] ^= 0x10;

    // Each case spoils one thing and leaves the rest valid, so the fragment shows that the refusal
    // came from the intended check.
    struct Case {
        const char* name;
        ByteBuffer key, iv, input;
        const char* fragment;
    } cases[] = {
        {"short key", ByteBuffer(15, 1), NistIv, sealed.Value(), "the key is 15 bytes long"},
        {"long key", ByteBuffer(32, 1), NistIv, sealed.Value(), "the key is 32 bytes long"},
        {"short iv", NistKey, ByteBuffer(8, 1), sealed.Value(), "initialisation vector is 8 bytes long"},
        {"empty ciphertext", NistKey, NistIv, {}, "the ciphertext is empty"},
        {"truncated ciphertext", NistKey, NistIv, truncated, "79 bytes long, not a whole number of 16-byte blocks"},
        {"zero padding byte", NistKey, NistIv, zeroPadding, "padding of the last block is invalid"},
        // This key's last block happens to decipher to invalid padding (checked once; padding is no MAC).
        {"wrong key", wrongKey, NistIv, sealed.Value(), "padding of the last block is invalid"},
    };
    for (const auto& c : cases) {
        auto result = Aes128CbcDecrypt(c.key, c.iv, c.input);
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.Error().find("AES-128-CBC decryption failed: "), std::string::npos) << c.name;
        EXPECT_NE(result.Error().find(c.fragment), std::string::npos) << c.name << ": " << result.Error();
    }
}

TEST(Aes128Cbc, EncryptionRefusesKeysOfAnotherLength) {
    // 24 bytes is a proper AES-192 key length, so this shows that just the 128-bit size is
    // accepted, not any size AES knows.
    auto result = Aes128CbcEncrypt(ByteBuffer(24, 0), NistIv, NistPlain);
    ASSERT_FALSE(result);
    EXPECT_NE(result.Error().find("the key is 24 bytes long; it must be 16"), std::string::npos);
}

}  // namespace
}  // namespace engine
