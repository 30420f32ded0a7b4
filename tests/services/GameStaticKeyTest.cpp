/*
 * Tests how GameStaticKey::Reload fills its static strings from the engine settings and what it
 * logs about them. One test supplies the values through the settings file, the other through
 * overrides, and both then reload the keys and compare strings and log lines. Settings and keys
 * are shared by the whole process, so the fixture restores them after each test.
 */
#include "services/GameStaticKey.h"

#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "tests/support/EngineFixture.h"

namespace {

class GameStaticKeyTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        // The order matters: overrides go first, then the settings are read again, and last the
        // keys are refilled from them. Reloading the keys earlier would copy the test's values
        // once more.
        engine::Settings::ClearOverrides();
        engine::Settings::Reload();
        GameStaticKey::Reload();
        EngineTest::TearDown();
    }
};

TEST_F(GameStaticKeyTest, EveryKeyComesFromTheSettingsFile) {
    ASSERT_TRUE(engine::WriteFileAtomic(engine::Settings::FilePath(), R"({
        "PLOVIK_CLIENT_ID": "abcdefghij01234567",
        "PLOVIK_CLIENT_TOKEN": "ABCDEFGHIJabcdefghij0123456789ABCDEFGHIJ",
        "UMENG_CLIENT_ID_ANDROID": "0123456789abcdef01234567",
        "UMENG_CLIENT_ID_IOS": "76543210fedcba9876543210",
        "ZUNO_APP_ID": "0123456789abcd",
        "ZUNO_APP_KEY": "0123456789abcdef0123456789abcdef0",
        "ZUNO_INTERSTITIAL_PLACEMENT_ID": "inter000000001",
        "ZUNO_REWARDVIDEO_PLACEMENT_ID": "reward00000001",
        "META_APP_KEY": "0123456789abcdef0123456789abcdef",
        "QELT_GAME_ID": "10293"
    })"));
    engine::Settings::Reload();
    // The keys are filled from the loaded settings, so this has to follow Settings::Reload.
    GameStaticKey::Reload();
    EXPECT_EQ(GameStaticKey::PLOVIK_CLIENT_ID, "abcdefghij01234567");
    EXPECT_EQ(GameStaticKey::PLOVIK_CLIENT_TOKEN, "ABCDEFGHIJabcdefghij0123456789ABCDEFGHIJ");
    EXPECT_EQ(GameStaticKey::UMENG_CLIENT_ID_ANDROID, "0123456789abcdef01234567");
    EXPECT_EQ(GameStaticKey::UMENG_CLIENT_ID_IOS, "76543210fedcba9876543210");
    EXPECT_EQ(GameStaticKey::ZUNO_APP_ID, "0123456789abcd");
    EXPECT_EQ(GameStaticKey::ZUNO_APP_KEY, "0123456789abcdef0123456789abcdef0");
    EXPECT_EQ(GameStaticKey::ZUNO_INTERSTITIAL_PLACEMENT_ID, "inter000000001");
    EXPECT_EQ(GameStaticKey::ZUNO_REWARDVIDEO_PLACEMENT_ID, "reward00000001");
    EXPECT_EQ(GameStaticKey::META_APP_KEY, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(GameStaticKey::QELT_GAME_ID, "10293");
    // A full set of well-formed values is silent, with no error and no warning.
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(GameStaticKeyTest, OnlyTheTwoReadKeysAreRequiredAndNoValueIsLogged) {
    struct Case {
        // An empty optional makes the setting count as missing. The expected texts are compared as
        // whole lists, so the order counts too: UMENG_CLIENT_ID_ANDROID is reported before
        // QELT_GAME_ID.
        std::optional<std::string> qelt, umeng, meta;
        std::vector<std::string> errors, warnings;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt,
         {"Setting UMENG_CLIENT_ID_ANDROID is missing", "Setting QELT_GAME_ID is missing"}, {}},
        {"12345", "0123456789abcdef01234567", std::nullopt, {}, {}},
        {"1234567", "0123456789ABCDEF01234567", std::nullopt,
         {"Setting UMENG_CLIENT_ID_ANDROID is malformed: it should be 24 lower-case hexadecimal digits",
          "Setting QELT_GAME_ID is malformed: it should be 5 decimal digits"},
         {}},
        {"12345", "0123456789abcdef01234567", "not-a-key",
         {},
         {"Setting META_APP_KEY is malformed: it should be 32 lower-case hexadecimal digits"}},
    };
    for (const auto& c : cases) {
        // Lines of the previous case would otherwise be counted in this one, since the lists must
        // match exactly.
        log->Clear();
        engine::Settings::Override("QELT_GAME_ID", c.qelt);
        engine::Settings::Override("UMENG_CLIENT_ID_ANDROID", c.umeng);
        engine::Settings::Override("META_APP_KEY", c.meta);
        GameStaticKey::Reload();
        EXPECT_EQ(log->Texts(engine::LogLevel::Error), c.errors);
        EXPECT_EQ(log->Texts(engine::LogLevel::Warning), c.warnings);
        // A malformed value is reported but still stored: the third case expects "1234567" here
        // although it has 7 digits instead of 5. A missing one becomes an empty string.
        EXPECT_EQ(GameStaticKey::QELT_GAME_ID, c.qelt.value_or(""));
        for (const auto& line : log->Lines()) {
            // One search serves two keys, because "1234567" is the malformed game id and also a
            // part of the client ids used above, such as "0123456789abcdef01234567".
            EXPECT_EQ(line.text.find("1234567"), std::string::npos);
            EXPECT_EQ(line.text.find("not-a-key"), std::string::npos);
        }
    }
}

}  // namespace
