// A frame is drawn only when something it draws changed since the last drawn frame: each kind of change, made
// while the screen stands still, draws the next frame (and only it); a frame with no change draws nothing.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"

#include "engine/render/FontLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

// A world sprite before a camera, and two canvases that overlap: the lower with an image under a canvas group
// and a label, the upper with a second image.
class Redraw : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Build();
    }
    // Every field below is assigned again here, so after a reset no pointer to the old scene is
    // left in use.
    void Build() {
        camera = MakeCamera({0, 0, -10});
        auto* standing = GameObject::Create("Standing");
        world = standing->AddComponent<SpriteRenderer>();
        world->sprite = WhiteSprite();
        lower = MakeCanvas("Lower", 0);
        group = lower->AddComponent<CanvasGroup>();
        image = MakeImage(lower, "Image", {1, 0, 0, 1}, {10, 10}, {40, 40});
        // The cases that swap the sprite or write its pixels need one here; the cover goes
        // without.
        image->sprite = WhiteSprite();
        // Created after the image under the same parent, so the case that makes the label the
        // first sibling really changes the order.
        auto* go = GameObject::Create("Label", &lower->GetTransform(), true);
        auto* rt = static_cast<RectTransform*>(&go->GetTransform());
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {200, 40};
        label = go->AddComponent<Text>();
        label->text = "Idle";
        upper = MakeCanvas("Upper", 1);
        // The image spans 10 to 50 on both axes and the cover 20 to 60, so they overlap from 20 to
        // 50.
        cover = MakeImage(upper, "Cover", {0, 0, 1, 1}, {20, 20}, {40, 40});
        // Uses up the changes made by building, so that the next frame starts from a still screen.
        Frames(2);
    }
    // The frames the back end was given to draw.
    int Drawn() const { return backend->Frames(); }
    // Gives each case an untouched scene. Both sizes are set back because the screen size case
    // leaves them at 640 x 480. The back end stays, and its frame count runs on, so the checks
    // compare differences, not totals.
    void Rebuild() {
        Engine::Reset();
        Screen::SetSize(800, 600);
        backend->SetOutputSize({800, 600});
        Build();
    }

    // A field, not a local of the test, so that a change can move the starting count itself.
    int before = 0;

    Camera* camera = nullptr;
    SpriteRenderer* world = nullptr;
    GameObject *lower = nullptr, *upper = nullptr;
    CanvasGroup* group = nullptr;
    Image *image = nullptr, *cover = nullptr;
    Text* label = nullptr;
};

}  // namespace

TEST_F(Redraw, EachKindOfChangeDrawsTheNextFrameAndAFrameWithoutChangeDrawsNothing) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The lambdas capture the fixture, not the objects, so they act on whatever the latest rebuild
    // made.
    const Case cases[] = {
        {"a transform moved", [this] { image->GetTransform().SetLocalPosition({11, 10, 0}); }},
        {"a layout rectangle resized", [this] { image->Rect()->sizeDelta = {41, 40}; }},
        {"a transform turned", [this] { cover->GetTransform().SetLocalEulerAngles({0, 0, 5}); }},
        {"a transform scaled", [this] { cover->GetTransform().SetLocalScale({1.5f, 1, 1}); }},
        {"a colour", [this] { image->color = {0, 1, 0, 1}; }},
        {"an alpha", [this] { image->color.a = 0.5f; }},
        {"a canvas group's alpha", [this] { group->alpha = 0.25f; }},
        {"a graphic disabled", [this] { cover->SetEnabled(false); }},
        {"an object deactivated", [this] { cover->GetGameObject().SetActive(false); }},
        {"an object activated", [this] {
             // Deactivating is a change of its own and draws a frame. Counting again after it
             // leaves only the activation to be measured: from 10, deactivating gives 11, which
             // becomes the new start, and activating must give 12.
             cover->GetGameObject().SetActive(false);
             Frames(2);
             before = Drawn();
             cover->GetGameObject().SetActive(true);
         }},
        {"a sprite swapped", [this] { image->sprite = WhiteSprite(); }},
        {"a sprite's pixels changed", [this] {
             // The sprite starts all 255, so 7 is a real difference, and the marked area is just
             // the pixel written.
             image->sprite->MutablePixels()[0] = 7;
             image->sprite->MarkChanged(0, 0, 1, 1);
         }},
        {"a label's text", [this] { label->text = "Busy"; }},
        {"a world sprite's colour", [this] { world->color = {0.5f, 0.5f, 0.5f, 1}; }},
        {"the camera moved", [this] { camera->GetTransform().SetPosition({0.5f, 0, -10}); }},
        {"the camera's field of view", [this] { camera->fieldOfView = 50; }},
        {"the background colour", [this] { camera->backgroundColor = {1, 1, 1, 1}; }},
        {"the canvases' order", [this] { lower->GetComponent<Canvas>()->sortingOrder = 2; }},
        {"the hierarchy's order", [this] { label->GetTransform().SetAsFirstSibling(); }},
        {"the screen's size", [this] {
             Screen::SetSize(640, 480);
             backend->SetOutputSize({640, 480});
         }},
        {"the window exposed", [this] { renderer->Invalidate(); }},
        {"the textures lost", [this] { renderer->Invalidate(true); }},
    };
    // Without fonts a new text changes nothing that is drawn, so that case is skipped.
    bool fonts = renderer->Fonts().Available();
    for (const Case& c : cases) {
        if (!fonts && std::string(c.what) == "a label's text") continue;
        Rebuild();
        before = Drawn();
        Frames(1);
        EXPECT_EQ(Drawn(), before) << "a frame without change was drawn, before: " << c.what;
        EXPECT_FALSE(renderer->LastFrame().drawn) << c.what;
        EXPECT_GT(renderer->LastFrame().drawCalls, 0) << "the frame's figures still describe it: " << c.what;
        // Counted afresh so that a failed check above does not spill into the next one; it must
        // come before the change, which may replace it.
        before = Drawn();
        c.change();
        Frames(1);
        EXPECT_EQ(Drawn(), before + 1) << "the frame after the change was not drawn: " << c.what;
        EXPECT_TRUE(renderer->LastFrame().drawn) << c.what;
        // Shows that the change was used up by one frame.
        Frames(1);
        EXPECT_EQ(Drawn(), before + 1) << "the frame after that was drawn again: " << c.what;
    }
}

TEST_F(Redraw, ATextureLostWithTheDeviceIsMadeAgainFromItsSprite) {
    size_t textures = backend->LiveTextures();
    int uploads = backend->Uploads();
    renderer->Invalidate(true);
    // The textures go at once, before any frame runs.
    EXPECT_EQ(backend->LiveTextures(), 0u);
    Frames(1);
    EXPECT_EQ(backend->LiveTextures(), textures);
    EXPECT_GT(backend->Uploads(), uploads);
}
