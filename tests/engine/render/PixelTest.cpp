// Draws through SDL's software renderer into a window that exists only in memory (SDL_VIDEODRIVER=dummy)
// and reads the pixels back.
#include <gtest/gtest.h>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/WindowFixture.h"

using namespace engine;

namespace {

// Opens a new 320 x 240 window for each test, small enough that the expected pixel positions can
// be worked out by hand.
class PixelTest : public rendertest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::string error;
        ASSERT_TRUE(OpenDummyWindow(320, 240, error)) << error;
    }

    // The object must have been created with a RectTransform (the last argument of Create), as the
    // cast is not checked. With anchors and pivot at zero, the position is the bottom-left corner
    // measured from the parent's.
    static RectTransform* Place(GameObject* go, glm::vec2 bottomLeft, glm::vec2 size) {
        auto* rt = static_cast<RectTransform*>(&go->GetTransform());
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = bottomLeft;
        rt->sizeDelta = size;
        return rt;
    }
};

// The limit of 160 lets in the paler edge pixels of white text. Pure red, green and blue fail it,
// since each has two channels at zero.
bool IsWhite(glm::u8vec4 p) { return p.r > 160 && p.g > 160 && p.b > 160; }

}  // namespace

TEST_F(PixelTest, AnImageAndATextAreDrawnWhereExpectedOverTheWorld) {
    EXPECT_EQ(Screen::Width(), 320);
    EXPECT_EQ(Window::RendererName(), "software");

    auto* camGo = GameObject::Create("Camera");
    camGo->GetTransform().SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    auto* blockGo = GameObject::Create("Block");
    auto* block = blockGo->AddComponent<SpriteRenderer>();
    block->sprite = Sprite::FromPixels(200, 200, std::vector<uint8_t>(200 * 200 * 4, 255));
    block->color = {0, 0, 1, 1};

    auto* canvas = GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    auto* red = GameObject::Create("Red", &canvas->GetTransform(), true);
    Place(red, {20, 20}, {40, 40});
    red->AddComponent<Image>()->color = {1, 0, 0, 1};
    auto* green = GameObject::Create("Green", &canvas->GetTransform(), true);
    // Covers x 150..169 and y 110..119, inside the block, so that one pixel can show which of the
    // two is on top.
    Place(green, {150, 110}, {20, 10});
    green->AddComponent<Image>()->color = {0, 1, 0, 1};
    auto* label = GameObject::Create("Label", &canvas->GetTransform(), true);
    // Covers x 100..299 and y 160..219, clear of the red square and the block, so white pixels can
    // come only from the text.
    Place(label, {100, 160}, {200, 60});
    auto* text = label->AddComponent<Text>();
    text->text = "Hi there";
    text->fontSize = 32;

    Frames(1);
    PixelImage image;
    ASSERT_TRUE(Renderer::Current()->ReadPixels(image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);

    const glm::u8vec4 black{0, 0, 0, 255}, redPx{255, 0, 0, 255}, greenPx{0, 255, 0, 255}, bluePx{0, 0, 255, 255};
    // The image covers exactly its rectangle: x 20..59, y 20..59.
    EXPECT_EQ(image.At(20, 20), redPx);
    // 20 + 40 = 60 is the first pixel outside, so 59 is the last one filled; an image shifted or
    // grown by one pixel fails here or in the next checks.
    EXPECT_EQ(image.At(59, 59), redPx);
    EXPECT_EQ(image.At(19, 40), black);
    EXPECT_EQ(image.At(60, 40), black);
    EXPECT_EQ(image.At(40, 60), black);
    // The world's block sits in the middle of the screen (about 42 px wide), under the interface.
    EXPECT_EQ(image.At(160, 135), bluePx);
    // Row 115 lies in both the green strip and the block, and green wins. Row 135 is above the
    // strip but still in the block, which ends near 120 + 21 = 141, so row 150 is black.
    EXPECT_EQ(image.At(160, 115), greenPx);
    EXPECT_EQ(image.At(160, 150), black);

    if (!Renderer::Current()->Fonts().Available()) GTEST_SKIP() << "the Debian font packages are not installed";
    // The text's ink starts at the rectangle's top-left corner (x 100, y 220) and stays inside it.
    int x0 = 320, x1 = -1, y0 = 240, y1 = -1, outside = 0;
    // The bounds start inside out, so the first white pixel sets all four. With no ink at all, x1
    // - x0 stays at -1 - 320 = -321 and the width check fails.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (IsWhite(image.At(x, y))) {
                bool inside = x >= 100 && x < 300 && y >= 160 && y < 220;
                if (!inside) ++outside;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(x0, 102, 3);
    // Rows count upwards, so the highest ink row is y1. It may lie from 208 to 216, below the
    // rectangle's top edge at 220.
    EXPECT_NEAR(y1, 212, 4);  // the capital's top, under the ascent line
    EXPECT_GT(x1 - x0, 100);  // "Hi there" at 32 px
    EXPECT_GT(y1 - y0, 18);
}

TEST_F(PixelTest, AScreenshotHoldsTheFrameAsPng) {
    auto* canvas = GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    auto* red = GameObject::Create("Red", &canvas->GetTransform(), true);
    Place(red, {0, 0}, {100, 50});
    red->AddComponent<Image>()->color = {1, 0, 0, 1};
    auto* label = GameObject::Create("Label", &canvas->GetTransform(), true);
    Place(label, {10, 100}, {300, 60});
    // Chinese characters, so drawing goes beyond Latin letters. The test counts their ink but does
    // not check their shapes.
    label->AddComponent<Text>()->text = "登录中...";
    Frames(1);

    std::string path = tempDir + "/shot.png", error;
    ASSERT_TRUE(Renderer::Current()->SaveScreenshot(path, error)) << error;
    auto shot = Sprite::LoadFile(path, error);
    ASSERT_TRUE(shot) << error;
    ASSERT_EQ(shot->Width(), 320);
    ASSERT_EQ(shot->Height(), 240);
    PixelImage frame;
    // No frame runs between the screenshot and this read, so both hold the same picture. PNG loses
    // nothing, which allows the bytes to be compared exactly.
    ASSERT_TRUE(Renderer::Current()->ReadPixels(frame));
    EXPECT_EQ(shot->Pixels(), frame.rgba);
    EXPECT_EQ(frame.At(50, 25), glm::u8vec4(255, 0, 0, 255));
    int ink = 0;
    // The loops run over the label's rectangle, x 10..309 and y 100..159, and each white pixel
    // adds one.
    for (int y = 100; y < 160; ++y)
        for (int x = 10; x < 310; ++x) ink += IsWhite(frame.At(x, y));
    EXPECT_GT(ink, 100);

    // The folder does not exist, so the file cannot be written. The failure must come back as
    // false with a message in error.
    EXPECT_FALSE(Renderer::Current()->SaveScreenshot(tempDir + "/no/such/folder/shot.png", error));
    EXPECT_FALSE(error.empty());
}
