/*
 * Loads the game scene by name, runs two frames and checks that the sound player exists, that the
 * current music is its entry 1 and that no error was logged.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/GameTypes.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"
#include "tests/support/EngineFixture.h"

class TitleScreenTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // The sound manager's state is static and would carry over between tests, so it is reset
        // on both sides of a test.
        SoundManager::ResetStaticState();
    }
    void TearDown() override {
        SoundManager::ResetStaticState();
        EngineTest::TearDown();
    }
};

TEST_F(TitleScreenTest, TheGameSceneLoadsAndStartsTheMapMusic) {
    engine::SceneManager::SetBuildScenes({{"Game", "scenes/Game.json"}});
    engine::SceneManager::LoadScene("Game");
    ASSERT_NE(engine::SceneManager::GetSceneByName("Game"), nullptr) << log->Texts(engine::LogLevel::Error).at(0);
    Frames(2);
    ASSERT_NE(SoundPlayer::Instance(), nullptr);
    EXPECT_EQ(SoundManager::CurrentMusicSound(), SoundPlayer::MusicEntry(1));
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}
