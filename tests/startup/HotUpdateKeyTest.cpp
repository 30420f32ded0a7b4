/*
 * Checks how HotUpdateKeys::Load turns two settings, or a development key file, into a 16-byte key
 * and a 16-byte iv. The tests put both settings in place through SetSettings, call Load with a
 * path under the test's own temporary folder, and look at the result, which carries either a value
 * or an error text. Between them they cover the accepted forms, the refused ones, the order in
 * which the two sources are consulted, and what an error may reveal.
 */
#include "startup/HotUpdateKey.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Settings;

class HotUpdateKeyTest : public testsupport::EngineTest {
protected:
    // Passing std::nullopt makes Load treat that setting as missing, which is how the tests reach
    // the key file and the "is missing while" errors.
    void SetSettings(std::optional<std::string> key, std::optional<std::string> iv) {
        Settings::Override(HotUpdateKeys::KeySetting, std::move(key));
        Settings::Override(HotUpdateKeys::IvSetting, std::move(iv));
    }
    std::string KeyFile() const { return tempDir + "/build/dev-key.json"; }
};

TEST_F(HotUpdateKeyTest, ReadsBothSettingsAsSixteenBytesEach) {
    SetSettings("000102030405060708090A0B0C0D0E0F", "f0fbc4e6cc98292e97520c3d294b5ac9");
    auto result = HotUpdateKeys::Load(KeyFile());
    ASSERT_TRUE(result.value) << result.error;
    // Byte 10 comes from the upper-case digits "0A" and iv byte 15 from the lower-case "ff", so
    // both letter cases have to decode.
    EXPECT_EQ(result.value->key[10], 0x0a);
    EXPECT_EQ(result.value->iv[15], 0xff);
    EXPECT_FALSE(std::filesystem::exists(KeyFile())) << "settings never create a key file";
}

TEST_F(HotUpdateKeyTest, SixteenCharactersAreTheirOwnBytesAndEqualTheirHexForm) {
    // The iv text consists of sixteen hexadecimal digits, yet it is read as characters, because
    // hexadecimal needs 32 digits. Its first byte is therefore 0x30, the character '0', and not
    // 0x01, as the hexadecimal spelling below confirms.
    SetSettings("Tilecards-Key-01", "0123456789abcdef");
    auto text = HotUpdateKeys::Load(KeyFile());
    ASSERT_TRUE(text.value) << text.error;
    SetSettings("54696c6563617264732d4b65792d3031", "30313233343536373839616263646566");
    auto hex = HotUpdateKeys::Load(KeyFile());
    ASSERT_TRUE(hex.value) << hex.error;
    EXPECT_EQ(text.value->key, hex.value->key);
    EXPECT_EQ(text.value->iv, hex.value->iv);
    EXPECT_EQ(text.value->key[0], 'T');
}

// Each row breaks one half of the pair and leaves the other valid, so the expected fragment can
// come from the broken half alone. The UTF-8 row holds eight two-byte characters: its length of 16
// bytes is right, and it is refused for not being ASCII.
TEST_F(HotUpdateKeyTest, RefusesSettingsOfAnotherFormWithoutShowingThem) {
    const std::string good = "009e604a6e419cd6a010ed980eea3d8a";
    struct Case {
        const char* name;
        std::optional<std::string> key, iv;
        const char* fragment;
    } cases[] = {
        {"short key", "0011", good,
         "TILECARDS_HOTUPDATE_AES_KEY (setting) must be 16 ASCII characters or 32 hexadecimal digits"},
        {"long key", good + "00", good, "it has 34 characters"},
        {"32 characters, not hexadecimal", "abcdefghijklmnopabcdefghijklmnop", good, "and is not hexadecimal"},
        {"16 bytes of UTF-8, not ASCII", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", good,
         "has 16 bytes but not 16 printable ASCII characters"},
        {"15 characters", "abcdefghijklmno", good, "it has 15 characters"},
        {"iv not hexadecimal", good, "zz0102030405060708090a0b0c0d0e0f", "TILECARDS_HOTUPDATE_AES_IV (setting)"},
        {"iv missing", good, std::nullopt, "TILECARDS_HOTUPDATE_AES_IV is missing while"},
        {"key missing", std::nullopt, good, "TILECARDS_HOTUPDATE_AES_KEY is missing while"},
    };
    for (const auto& c : cases) {
        SetSettings(c.key, c.iv);
        auto result = HotUpdateKeys::Load(KeyFile());
        EXPECT_FALSE(result.value) << c.name;
        EXPECT_NE(result.error.find(c.fragment), std::string::npos) << c.name << ": " << result.error;
        // The digits searched for occur in `good` and in the malformed iv, so an error that quoted
        // either value would be caught here.
        EXPECT_EQ(result.error.find("0102030405"), std::string::npos) << c.name << ": " << result.error;
    }
}

TEST_F(HotUpdateKeyTest, WithoutSettingsTheDevelopmentKeyFileIsCreatedOnceAndRead) {
    SetSettings(std::nullopt, std::nullopt);
    // Load does not create the file itself. Until CreateDevKeyFile has run, a path without a file
    // is an error.
    EXPECT_NE(HotUpdateKeys::Load(KeyFile()).error.find("cannot be read"), std::string::npos);
    EXPECT_NE(HotUpdateKeys::Load("").error.find("are not set"), std::string::npos);

    ASSERT_EQ(HotUpdateKeys::CreateDevKeyFile(KeyFile()), "");
    auto first = HotUpdateKeys::Load(KeyFile());
    ASSERT_TRUE(first.value) << first.error;
    EXPECT_NE(first.value->key, first.value->iv);
    auto perms = std::filesystem::status(KeyFile()).permissions();
    // The key file must not be readable by other users of the machine.
    EXPECT_EQ(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);

    ASSERT_EQ(HotUpdateKeys::CreateDevKeyFile(KeyFile()), "");
    auto second = HotUpdateKeys::Load(KeyFile());
    ASSERT_TRUE(second.value);
    EXPECT_EQ(second.value->key, first.value->key) << "an existing key file is kept";

    // Key and iv may be equal when they come from settings. The file still exists at this point,
    // so a key different from first.value->key shows that the settings won.
    SetSettings("009e604a6e419cd6a010ed980eea3d8a", "009e604a6e419cd6a010ed980eea3d8a");
    EXPECT_NE(HotUpdateKeys::Load(KeyFile()).value->key, first.value->key) << "settings come before the file";
}

TEST_F(HotUpdateKeyTest, ABrokenKeyFileIsNamedInTheError) {
    SetSettings(std::nullopt, std::nullopt);
    // This is valid JSON with an unusable key: "00" is one byte, and the iv member is absent. The
    // error has to name the file so that a developer knows which one to mend.
    ASSERT_TRUE(engine::WriteFileAtomic(KeyFile(), R"({"TILECARDS_HOTUPDATE_AES_KEY": "00"})"));
    auto result = HotUpdateKeys::Load(KeyFile());
    EXPECT_FALSE(result.value);
    EXPECT_NE(result.error.find(KeyFile()), std::string::npos) << result.error;

    // Text that is not JSON is reported by place: the key it may hold is not quoted.
    ASSERT_TRUE(engine::WriteFileAtomic(KeyFile(), "{\"TILECARDS_HOTUPDATE_AES_KEY\": \"s3cr3t-key-MARKER"));
    // The text is 50 characters long and stops inside a string, so column 51 is the position just
    // past its end.
    result = HotUpdateKeys::Load(KeyFile());
    EXPECT_FALSE(result.value);
    EXPECT_EQ(result.error, "the development key file cannot be read: " + KeyFile() + ": line 1, column 51: not valid JSON");
}

}  // namespace
