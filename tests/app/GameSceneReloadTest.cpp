// The game scene loaded a second time (a new run after a defeat) plays its music again on its new sound player.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/GameTypes.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"
#include "tests/support/EngineFixture.h"

namespace {

// The sound manager keeps static state that outlives a scene and a test, so it is reset both
// before and after; otherwise music remembered from elsewhere could decide the outcome.
class GameSceneReloadTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        SoundManager::ResetStaticState();
        engine::SceneManager::SetBuildScenes({{"Game", "scenes/Game.json"}});
    }
    void TearDown() override {
        SoundManager::ResetStaticState();
        EngineTest::TearDown();
    }
};

TEST_F(GameSceneReloadTest, TheSceneMusicPlaysAfterTheGameSceneIsLoadedASecondTime) {
    // Both passes make the same checks. Only the second meets a manager that already remembers a
    // current music from the scene before.
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load == 1 ? "first load" : "second load");
        engine::SceneManager::LoadScene("Game");
        ASSERT_NE(engine::SceneManager::GetSceneByName("Game"), nullptr) << log->Texts(engine::LogLevel::Error).at(0);
        RunFor(0.5);
        // Fetched anew in each pass, because the player of the first load belongs to the scene
        // that was replaced.
        SoundPlayer* player = SoundPlayer::Instance();
        ASSERT_NE(player, nullptr);
        auto music = SoundManager::CurrentMusicSound();
        ASSERT_NE(music, nullptr) << "the scene starts a music";
        ASSERT_TRUE(player->musicSource);
        EXPECT_TRUE(player->musicSource->IsPlaying());
        // Playing is not enough: the clip on the source must be one of the current music's own.
        EXPECT_TRUE(music->HasClip(player->musicSource->Clip()));
    }
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

}  // namespace
