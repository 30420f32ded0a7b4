/*
 * Loads the real demo scene through the build list, draws it on the test renderer and plays it
 * with simulated mouse input. The fixture prepares the screen, the types and the scene, so each
 * test starts with the scene loaded but no frame run. The tests then count objects and log lines,
 * or click and hover and look at the result.
 */
#include <gtest/gtest.h>

#include "app/demo/DemoBehaviours.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/BoxRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

class DemoScene : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The screen and the back end get the same size, so the pixel positions used below mean
        // the same to both.
        Screen::SetSize(1280, 720);
        backend->SetOutputSize({1280, 720});
        app::RegisterDemoTypes();
        std::string error;
        ASSERT_TRUE(SceneManager::LoadBuildList(Paths::ContentDir() + "/scenes.json", error)) << error;
        SceneManager::LoadScene("Demo");
        ASSERT_EQ(SceneManager::SceneCount(), 1);
    }
};

}  // namespace

TEST_F(DemoScene, LoadsAndDrawsWithEveryInlineSpriteFound) {
    EXPECT_GE(FindObjectsOfType<Text>().size(), 5u);
    EXPECT_GE(FindObjectsOfType<WorldText>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<BoxRenderer>().size(), 9u);
    Frames(2);
    EXPECT_GT(renderer->LastFrame().drawCalls, 10);
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(DemoScene, TheButtonFadesThePanelAndATileRisesUnderThePointer) {
    // The first root only gives the pointer a valid start; the loop replaces it with the panel
    // under "Canvas".
    auto* panel = SceneManager::GetActiveScene()->GetRootGameObjects()[0];
    for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
        if (root->GetName() == "Canvas") panel = &root->GetTransform().Find("Fade panel")->GetGameObject();
    CanvasGroup* group = panel->GetComponent<CanvasGroup>();
    ASSERT_TRUE(group);
    Frames(1);
    // The button's middle: 640 + 110 from the left, 630 + 28 from the top of the 1280 x 720 canvas.
    Input::SetMousePosition({750, 720 - 658});
    // Mouse y counts up from the bottom, so 658 from the top is 62. These frames let the pointer
    // arrive before the press.
    Frames(2);
    Input::PressMouse();
    // A frame between press and release lets the button see them as two separate events.
    Frames(1);
    Input::ReleaseMouse();
    RunFor(0.5);
    EXPECT_EQ(group->alpha, 0.0f);

    // The screen point of the middle tile's top, as the camera sees it.
    auto tiles = FindObjectsOfType<app::HoverRise>();
    ASSERT_EQ(tiles.size(), 9u);
    // Index 4 is the middle of the nine tiles, 0 to 8.
    app::HoverRise* middle = tiles[4];
    glm::vec3 top = Camera::Main()->WorldToScreenPoint(middle->GetTransform().GetPosition());
    // The conversion to vec2 drops the depth and keeps the pixel position.
    Input::SetMousePosition(glm::vec2(top));
    RunFor(0.5);
    EXPECT_TRUE(middle->IsRaised());
    EXPECT_FALSE(tiles[0]->IsRaised());
}
