/*
 * Checks the decryption of hot-update libraries against ciphertext made by OpenSSL, so the two
 * sides do not share one implementation. The fixture puts a key and IV in the settings and
 * enciphers a known plain text; the tests then damage the input or change a setting and look at
 * the bytes or the error message. Overrides made between two calls must take effect, so the
 * settings have to be read on each decryption.
 */
#include "startup/DllDecryptor.h"

#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "startup/HotUpdateError.h"
#include "startup/HotUpdateKey.h"
#include "tests/engine/runtime/ToolFixtures.h"
#include "tests/support/EngineFixture.h"

namespace {

using tilecards_test::Bytes;

const std::string KeyHex = "00112233445566778899aabbccddeeff";
const std::string IvHex = "0f0e0d0c0b0a09080706050403020100";

class DllDecryptorTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Settings::Override(HotUpdateKeys::KeySetting, KeyHex);
        engine::Settings::Override(HotUpdateKeys::IvSetting, IvHex);
        // Four blocks of plain text: a full padding block follows.
        plain.resize(64);
        // The factor 5 is odd, so the 64 values all differ even though they wrap at 256 (i = 51
        // gives 0). No two blocks are alike, and a swapped or repeated block would show.
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 5 + 1);
        cipher = tilecards_test::OpenSslEncrypt(dir, plain, KeyHex, IvHex);
        // 64 bytes and 16 of padding. A failure here keeps the test body from running on unusable
        // input.
        ASSERT_EQ(cipher.size(), 80u);
    }

    // The message of the error the decipherer raises, or empty with `out` set.
    std::string Decrypt(const Bytes& input, Bytes* out = nullptr) {
        try {
            // Exceptions of other types are not caught and fail the test, so bad input has to
            // surface as this error with this kind.
            Bytes result = DllDecryptor::DecryptDllToBytes(input);
            if (out) *out = result;
            return {};
        } catch (const HotUpdateError& e) {
            EXPECT_EQ(e.Kind(), "CipherError");
            return e.what();
        }
    }

    tilecards_test::ScratchDir dir;
    Bytes plain, cipher;
};

TEST_F(DllDecryptorTest, DeciphersWhatOpensslEnciphered) {
    Bytes out;
    ASSERT_EQ(Decrypt(cipher, &out), "");
    EXPECT_EQ(out, plain);
}

TEST_F(DllDecryptorTest, DamagedCiphertextRaisesTheCipherError) {
    Bytes truncated(cipher.begin(), cipher.end() - 5);
    // The last byte of the next-to-last block flips the last padding byte: 0x10 becomes 0x11.
    Bytes badPadding = cipher;
    // Index 80 - 17 = 63 ends the fourth block. In CBC that byte is XORed into the last byte of
    // the fifth, and a padding length of 0x11 is 17, more than a block holds.
    badPadding[badPadding.size() - 17] ^= 0x01;
    struct Case {
        const char* name;
        Bytes input;
        const char* fragment;
    } cases[] = {
        {"truncated", truncated, "not a whole number of 16-byte blocks"},
        {"bad padding", badPadding, "padding of the last block is invalid"},
        {"empty", {}, "the ciphertext is empty"},
    };
    for (const auto& c : cases) {
        std::string error = Decrypt(c.input);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(DllDecryptorTest, AWrongKeyFailsThePaddingAndAWrongIvOnlySpoilsTheFirstBlock) {
    engine::Settings::Override(HotUpdateKeys::KeySetting, "ffeeddccbbaa99887766554433221100");
    // A wrong key turns the last block into noise, which could by chance end in valid padding.
    // Key, IV and plain text are fixed, so the outcome is the same on each run.
    EXPECT_NE(Decrypt(cipher).find("padding of the last block is invalid"), std::string::npos);

    // The right key is restored first, so that the IV alone is wrong.
    engine::Settings::Override(HotUpdateKeys::KeySetting, KeyHex);
    engine::Settings::Override(HotUpdateKeys::IvSetting, "00000000000000000000000000000000");
    Bytes out;
    ASSERT_EQ(Decrypt(cipher, &out), "");
    // CBC uses the IV for the first block only; later blocks are chained to the ciphertext before
    // them. The padding therefore still checks out and no error is raised.
    EXPECT_NE(Bytes(out.begin(), out.begin() + 16), Bytes(plain.begin(), plain.begin() + 16));
    EXPECT_EQ(Bytes(out.begin() + 16, out.end()), Bytes(plain.begin() + 16, plain.end()));
}

TEST_F(DllDecryptorTest, UnusableKeySettingsRaiseAnErrorThatNamesTheSettingButNotItsValue) {
    // 30 hex digits make 15 bytes, one short of a 16-byte key.
    engine::Settings::Override(HotUpdateKeys::KeySetting, "00112233445566778899aabbccddee");
    std::string error = Decrypt(cipher);
    EXPECT_NE(error.find("the hot-update key pair is not usable"), std::string::npos) << error;
    EXPECT_NE(error.find("TILECARDS_HOTUPDATE_AES_KEY"), std::string::npos) << error;
    EXPECT_EQ(error.find("00112233"), std::string::npos) << "no secret in messages: " << error;
}

}  // namespace
