// How runs of triangles are drawn: without blending when nothing can show through (a texture without
// transparent pixels, or a plain colour, at full alpha), and sampled nearest when every use of a texture in the
// frame shows it one image pixel per screen pixel on whole pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/render/RenderBackend.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

// Each byte is 255, so the sprite is white at full alpha. The default 8 x 4 matches the default
// size in Place, which shows it one image pixel per screen pixel.
std::shared_ptr<Sprite> Opaque(int w = 8, int h = 4) {
    return Sprite::FromPixels(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255));
}

// Byte 3 is the alpha of the first pixel, so 1 pixel of 32 is clear, and that one is enough to
// require blending.
std::shared_ptr<Sprite> WithOneClearPixel() {
    auto pixels = std::vector<uint8_t>(8 * 4 * 4, 255);
    pixels[3] = 0;
    return Sprite::FromPixels(8, 4, std::move(pixels));
}

class OpaqueDraw : public RenderTest {
protected:
    // An 8 x 4 image at (10, 10) on a canvas.
    Image* Place(std::shared_ptr<Sprite> sprite, glm::vec2 size = {8, 4}, glm::vec2 at = {10, 10}) {
        // Made on first use, so the images of one test share a canvas and their order under it is
        // their drawing order.
        if (!canvas) canvas = MakeCanvas("Canvas");
        Image* image = MakeImage(canvas, "Image", {1, 1, 1, 1}, at, size);
        image->sprite = std::move(sprite);
        return image;
    }
    // For scenes of a single run. EXPECT_EQ does not stop the test, so an empty list is caught
    // here before index 0 is read.
    DrawState OnlyState() {
        EXPECT_EQ(backend->Calls().size(), 1u);
        return backend->Calls().empty() ? DrawState{} : backend->Calls()[0].state;
    }
    GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(OpaqueDraw, BlendingAndSamplingFollowWhatIsDrawnAndHow) {
    struct Case {
        const char* what;
        std::function<void()> build;
        bool blend, nearest;
    };
    const Case cases[] = {
        {"an opaque sprite at its size", [this] { Place(Opaque()); }, false, true},
        {"at a fraction of a pixel (placed on whole pixels)", [this] { Place(Opaque(), {8, 4}, {10.3f, 9.8f}); },
         false, true},
        {"tinted half transparent", [this] { Place(Opaque())->color.a = 0.5f; }, true, true},
        {"under a half transparent group", [this] {
             // The image's own colour stays at full alpha here; the half comes only from the group
             // above it.
             Place(Opaque());
             canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
         }, true, true},
        {"with one transparent pixel", [this] { Place(WithOneClearPixel()); }, true, true},
        {"stretched", [this] { Place(Opaque(), {16, 4}); }, false, false},
        {"turned", [this] { Place(Opaque())->GetTransform().SetLocalEulerAngles({0, 0, 10}); }, false, false},
        {"its pixels handed out to be changed", [this] {
             // No byte is altered, yet blending is expected: once its pixels were handed out for
             // writing, the sprite no longer counts as opaque.
             auto sprite = Opaque();
             sprite->MutablePixels();
             sprite->MarkChanged();
             Place(sprite);
         }, true, true},
        {"a plain colour", [this] { Place(nullptr); }, false, false},
        {"a plain half transparent colour", [this] { Place(nullptr)->color.a = 0.5f; }, true, false},
    };
    for (const Case& c : cases) {
        // Reset comes before the pointer is cleared and the scene built, so each case starts
        // empty. A canvas pointer left from the last case would make Place hang its image on an
        // object of the old scene.
        Engine::Reset();
        canvas = nullptr;
        c.build();
        Frames(1);
        DrawState state = OnlyState();
        EXPECT_EQ(state.blend, c.blend) << c.what;
        EXPECT_EQ(state.nearest, c.nearest) << c.what;
    }
}

TEST_F(OpaqueDraw, ATextureAlsoDrawnStretchedIsSampledLinearlyEverywhereInThatFrame) {
    auto sprite = Opaque();
    Image* exact = Place(sprite);
    Image* stretched = Place(sprite, {16, 8}, {100, 100});
    MakeImage(canvas, "Between", {1, 0, 0, 1}, {50, 50});  // a plain quad between keeps the two runs apart
    // It was made before Between, so it is moved to the end. The order becomes exact, Between,
    // stretched, which gives three calls with the texture in calls 0 and 2.
    stretched->GetTransform().SetAsLastSibling();
    (void)exact;
    Frames(1);
    ASSERT_EQ(backend->Calls().size(), 3u);
    // Call 0 alone would qualify for nearest; the stretched use in call 2 takes that away for
    // both.
    EXPECT_FALSE(backend->Calls()[0].state.nearest);
    EXPECT_FALSE(backend->Calls()[2].state.nearest);
    // With the stretched use gone, the next frame chooses nearest again, so the choice is not kept
    // from frame to frame.
    stretched->GetGameObject().SetActive(false);
    Frames(1);
    EXPECT_TRUE(backend->Calls()[0].state.nearest);
}

TEST_F(OpaqueDraw, ADecodedImageIsOpaqueOnlyWhenEveryPixelIs) {
    std::string dir = tempDir + "/opaque";
    std::filesystem::create_directories(dir);
    for (uint8_t alpha : {uint8_t(255), uint8_t(254)}) {
        PixelImage image{3, 2, std::vector<uint8_t>(3 * 2 * 4, 255)};
        // 4 * 4 + 3 = 19 is the alpha byte of pixel 4, the middle one of the second row. An alpha
        // of 254 is the smallest step away from opaque, and it must already count.
        image.rgba[4 * 4 + 3] = alpha;
        std::string path = dir + "/" + std::to_string(alpha) + ".png", error;
        ASSERT_TRUE(SavePng(image, path, error)) << error;
        auto sprite = Sprite::LoadFile(path, error);
        ASSERT_TRUE(sprite) << error;
        EXPECT_FALSE(sprite->IsOpaque()) << "known only once decoded";
        // Asking for the pixels decodes the file, and only then can the alpha values be known.
        // Until that point the answer has to be false, which at worst costs blending.
        sprite->Pixels();
        EXPECT_EQ(sprite->IsOpaque(), alpha == 255) << int(alpha);
    }
}

TEST_F(OpaqueDraw, WhatLiesUnderAnOpaqueImageOverTheWholeScreenIsNeitherDrawnNorWatched) {
    Image* below = Place(nullptr);
    Image* backdrop = Place(Opaque(800, 600), {800, 600}, {0, 0});
    Image* above = Place(nullptr, {8, 4}, {30, 30});
    Frames(1);
    ASSERT_EQ(backend->Calls().size(), 2u);
    // Two calls for three images could also mean that the upper one was lost; the backdrop's
    // texture in call 0 shows that the lower one was left out.
    EXPECT_EQ(backend->Calls()[0].texture, renderer->TextureFor(*backdrop->sprite));
    int drawn = backend->Frames();
    // The hidden image changes first and the visible one after it, so the unchanged frame count is
    // shown to come from the covering and not from a renderer that ignores colour changes.
    below->color = {0, 1, 0, 1};
    Frames(1);
    EXPECT_EQ(backend->Frames(), drawn) << "a change no one can see";
    above->color = {0, 1, 0, 1};
    Frames(1);
    EXPECT_EQ(backend->Frames(), drawn + 1);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case showThrough[] = {
        {"half transparent", [&] { backdrop->color.a = 0.5f; }},
        {"a pixel short of the screen", [&] { backdrop->Rect()->sizeDelta = {799, 600}; }},
        {"with a transparent pixel", [&] { backdrop->sprite = Sprite::FromPixels(800, 600, [] {
             std::vector<uint8_t> pixels(800 * 600 * 4, 255);
             pixels[3] = 0;
             return pixels;
         }()); }},
    };
    for (const Case& c : showThrough) {
        // The three properties are put back before each change, so a case shows the effect of its
        // own change only.
        backdrop->color.a = 1;
        backdrop->Rect()->sizeDelta = {800, 600};
        backdrop->sprite = Opaque(800, 600);
        c.change();
        Frames(1);
        EXPECT_EQ(backend->Calls().size(), 3u) << c.what;
    }
}
