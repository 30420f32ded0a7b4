/*
 * Loads the demo scene through the build list in the content directory, draws two frames and
 * checks that its objects arrived and that nothing went wrong on the way.
 */
#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/render/BoxRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

using rendertest::RenderTest;

TEST_F(RenderTest, TheDemoSceneLoadsAndDrawsWithEveryInlineSpriteFound) {
    RegisterEngineTypes();
    Paths::SetContentDir(TILECARDS_CONTENT_DIR);
    Assets::ClearCache();
    std::string error;
    ASSERT_TRUE(SceneManager::LoadBuildList(std::string(TILECARDS_CONTENT_DIR) + "/scenes.json", error)) << error;
    SceneManager::LoadScene("Demo");
    ASSERT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_GE(FindObjectsOfType<Text>().size(), 5u);
    EXPECT_GE(FindObjectsOfType<WorldText>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<BoxRenderer>().size(), 9u);
    Frames(2);
    EXPECT_GT(renderer->LastFrame().drawCalls, 10);
    // Counted after the frames, because a problem may be logged while drawing and not only while
    // loading.
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
    Engine::Reset();
    Assets::ClearCache();
}
