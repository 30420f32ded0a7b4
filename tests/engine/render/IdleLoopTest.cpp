// The frame loop over a screen that stands still: every frame still runs (routines, tweens and time keep their
// steps), only the first is drawn (and the one after the window was shown), and the screenshot after the last frame shows the screen all the same.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/engine/render/WindowFixture.h"

using namespace engine;

namespace {

class Watcher : public Component {
public:
    void Update() override { ++frames; }
    void LateUpdate() override { drawn += Renderer::Current() && Renderer::Current()->LastFrame().drawn; }
    int frames = 0, drawn = 0;  // drawn: of the frames before this one
};

using IdleLoop = rendertest::WindowTest;

}  // namespace

TEST_F(IdleLoop, EveryFrameRunsOnlyTheFirstIsDrawnAndTheScreenshotShowsTheScreen) {
    std::string error;
    ASSERT_TRUE(OpenDummyWindow(64, 48, error)) << error;
    auto* watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
    auto* canvas = GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    auto* go = GameObject::Create("Square", &canvas->GetTransform(), true);
    auto* rt = static_cast<RectTransform*>(&go->GetTransform());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {8, 8};
    rt->sizeDelta = {16, 16};
    go->AddComponent<Image>()->color = {1, 0, 0, 1};

    std::string shot = tempDir + "/still.png";
    ASSERT_EQ(Window::RunLoop({12, shot}), 0);
    EXPECT_EQ(watcher->frames, 12);
    // The first frame, and the one after the window was shown by the first present.
    EXPECT_LE(watcher->drawn, 2) << "frames with nothing changed were drawn";
    PixelImage image{64, 48, {}};
    ASSERT_TRUE(ReadPngRgba(shot, 64, 48, image.rgba, error)) << error;
    EXPECT_EQ(image.At(16, 16), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(image.At(40, 40), glm::u8vec4(0, 0, 0, 255)) << "the clear colour around it";
}
