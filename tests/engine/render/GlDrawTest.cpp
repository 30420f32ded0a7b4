// Draws through SDL's OpenGL renderer, the one a player's window has, into a window that exists only in
// memory (SDL_VIDEODRIVER=offscreen, GL through EGL) and reads the pixels back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <dlfcn.h>
#include <link.h>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// EGL unloads the GL driver when the display closes, and the leak checker then reports the memory the driver
// keeps for the process as leaks of an unknown module. Kept loaded, the driver still holds it at exit.
void KeepLoadedLibrariesResident() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class GlDraw : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.width = 160;
        options.height = 120;
        std::string error;
        ASSERT_TRUE(Window::Open(options, error)) << error;
        if (Window::RendererName() != "opengl") GTEST_SKIP() << "no OpenGL here: " << Window::RendererName();
        KeepLoadedLibrariesResident();
        auto* camGo = GameObject::Create("Camera");
        camGo->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
        canvas = GameObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override {
        Engine::Reset();
        Window::Close();
        unsetenv("SDL_VIDEODRIVER");
        Screen::SetSize(1280, 720);
        EngineTest::TearDown();
    }

    // An image without a sprite over a `size` rectangle whose bottom-left corner is at `at`.
    Image* AddRect(const char* name, glm::vec2 at, glm::vec2 size) {
        auto* go = GameObject::Create(name, &canvas->GetTransform(), true);
        auto* rt = static_cast<RectTransform*>(&go->GetTransform());
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        return go->AddComponent<Image>();
    }
    // A sprite of one colour stretched over a 40x40 rectangle whose bottom-left corner is at x.
    Image* AddImage(const char* name, float x, glm::u8vec4 colour) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 4 * 4; ++i) pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
        Image* image = AddRect(name, {x, 40}, {40, 40});
        image->sprite = Sprite::FromPixels(4, 4, std::move(pixels));
        return image;
    }
    // A `side` x `side` sprite, red rising `step` a pixel to the right and green upwards, of one blue and alpha.
    static std::shared_ptr<Sprite> Gradient(int side, int step, uint8_t blue, uint8_t alpha) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels.insert(pixels.end(),
                              {static_cast<uint8_t>(x * step), static_cast<uint8_t>(y * step), blue, alpha});
        return Sprite::FromPixels(side, side, std::move(pixels));
    }
    glm::u8vec4 Centre(float x) {
        PixelImage image;
        EXPECT_TRUE(Renderer::Current()->ReadPixels(image));
        return image.width ? image.At(static_cast<int>(x) + 20, 120 - 60) : glm::u8vec4{};
    }

    GameObject* canvas = nullptr;
};

const glm::u8vec4 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

}  // namespace

// With GL's fixed pipeline, SDL's record of whether texturing is on went wrong after each upload, and the
// textured draws that followed came out as plain white rectangles.
TEST_F(GlDraw, TexturedDrawsAfterTexturesAreUploadedInTheFrameShowTheirPixels) {
    AddImage("Red", 10, kRed);
    AddImage("Green", 60, kGreen);
    Frames(1);
    EXPECT_EQ(Centre(10), kRed);
    EXPECT_EQ(Centre(60), kGreen);

    AddImage("Blue", 110, kBlue);  // uploaded between frames that draw only textures
    Frames(1);
    EXPECT_EQ(Centre(10), kRed);
    EXPECT_EQ(Centre(60), kGreen);
    EXPECT_EQ(Centre(110), kBlue);
}

// The opaque and nearest pairings are compiled by the driver only after the first frame; until then their draws
// fall back on blended and linear. Both ways the frame's pixels are the same, plain colours included (drawn
// with a white texture on GL, also right after an upload), and a few frames later every pairing is in use.
TEST_F(GlDraw, PairingsMadeReadyAfterTheFirstFrameDrawTheSamePixels) {
    auto* backend = dynamic_cast<SdlBackend*>(&Renderer::Current()->Backend());
    ASSERT_NE(backend, nullptr);
    const DrawState opaqueNearest{false, true}, opaqueLinear{false, false}, blendNearest{true, true};
    EXPECT_FALSE(backend->IsReady(opaqueNearest));

    AddImage("Red", 10, kRed);  // 4x4 pixels over 40x40: opaque, linear
    Image* plain = AddRect("Plain", {60, 40}, {40, 40});
    plain->color = {0, 1, 0, 1};  // opaque plain colour
    AddRect("Exact", {110, 40}, {40, 40})->sprite = Gradient(40, 6, 200, 255);  // opaque, nearest

    Frames(1);
    PixelImage first;
    ASSERT_TRUE(Renderer::Current()->ReadPixels(first));
    EXPECT_FALSE(backend->IsReady(opaqueNearest)) << "compiled before the first frame was shown";
    for (int i = 0; i < 3; ++i) {
        Renderer::Current()->Invalidate();
        Frames(1);
    }
    EXPECT_TRUE(backend->IsReady(opaqueNearest));
    EXPECT_TRUE(backend->IsReady(opaqueLinear));
    EXPECT_TRUE(backend->IsReady(blendNearest));
    PixelImage later;
    ASSERT_TRUE(Renderer::Current()->ReadPixels(later));
    EXPECT_EQ(first.rgba, later.rgba);
    EXPECT_EQ(Centre(10), kRed);
    EXPECT_EQ(Centre(60), kGreen);

    AddImage("Blue", 160 - 45, kBlue);  // an upload in the frame, before the plain colour is drawn again
    plain->color = {0, 0, 1, 0.5f};
    Frames(1);
    glm::u8vec4 half = Centre(60);
    EXPECT_NEAR(half.b, 128, 2);
    EXPECT_EQ(half.g, 0) << "the plain colour came out textured with another image";
}

// Over a surface that keeps the last frame, a frame that changed in places is redrawn only there: each kind of
// change gives the pixels that drawing the whole frame gives.
TEST_F(GlDraw, AFrameRedrawnInPartsShowsWhatTheWholeFrameWould) {
    auto* backend = dynamic_cast<SdlBackend*>(&Renderer::Current()->Backend());
    ASSERT_NE(backend, nullptr);
    Image* red = AddImage("Red", 10, kRed);
    Image* green = AddImage("Green", 30, kGreen);  // over the red one's right half
    Image* blue = AddImage("Blue", 110, kBlue);
    // A gradient stretched and sampled linearly, half transparent, over the green one: a part redrawn a pixel
    // off, or blended twice, shows.
    Image* shade = AddRect("Shade", {45, 20}, {37, 53});
    shade->sprite = Gradient(8, 30, 90, 128);
    Frames(1);
    if (!backend->KeepsLastFrame()) GTEST_SKIP() << "this driver does not keep the last frame";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"an image moved", [&] { blue->Rect()->anchoredPosition = {100, 50}; }},
        {"an image moved under another", [&] { red->Rect()->anchoredPosition = {20, 45}; }},
        {"a colour changed", [&] { green->color = {1, 1, 0, 1}; }},
        {"an alpha changed", [&] { shade->color.a = 0.5f; }},
        {"the drawing order changed", [&] { shade->GetTransform().SetAsFirstSibling(); }},
        {"an image went", [&] { green->GetGameObject().SetActive(false); }},
        {"an image came", [&] { AddImage("Yellow", 70, {255, 255, 0, 255}); }},
        {"a texture's pixels changed", [&] {
             shade->sprite->MutablePixels()[0] = 255;
             shade->sprite->MarkChanged(0, 0, 1, 1);
         }},
    };
    for (const Case& c : cases) {
        c.change();
        Frames(1);
        EXPECT_GT(Renderer::Current()->LastFrame().redrawnAreas, 0) << "not redrawn in parts: " << c.what;
        PixelImage parts, whole;
        ASSERT_TRUE(Renderer::Current()->ReadPixels(parts));
        Renderer::Current()->Invalidate();
        Frames(1);
        EXPECT_EQ(Renderer::Current()->LastFrame().redrawnAreas, 0);
        ASSERT_TRUE(Renderer::Current()->ReadPixels(whole));
        EXPECT_TRUE(parts.rgba == whole.rgba) << "the parts redrawn differ from the whole frame: " << c.what;
        Frames(1);  // and nothing more is drawn
        EXPECT_FALSE(Renderer::Current()->LastFrame().drawn) << c.what;
    }
}
