/*
 * Checks what the renderer hands to its back end: draw order, opacity, screen positions, culling,
 * clipping and texture uploads. Each test builds a small scene with the fixture's helpers, runs
 * one or more frames and reads the recorded draw calls back as colours, vertices or texture
 * counts, so it needs no window. Tests that loop over a table of cases reset the engine at the
 * start of each round, because objects left from the round before would be drawn as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/BoxRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kCyan{0, 1, 1, 1}, kMagenta{1, 0, 1, 1},
    kYellow{1, 1, 0, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};

// Starts inside out so that the first vertex sets both corners. With no vertices it stays infinite
// and equals no expected rectangle, so an empty frame can't pass.
struct Bounds {
    glm::vec2 lo{INFINITY}, hi{-INFINITY};
};
Bounds BoundsOf(const std::vector<Vertex>& vs) {
    Bounds b;
    for (auto& v : vs) {
        b.lo = glm::min(b.lo, v.position);
        b.hi = glm::max(b.hi, v.position);
    }
    return b;
}

}  // namespace

TEST_F(RenderTest, WorldFarthestFirstThenCanvasesBySortingOrderThenHierarchyOrder) {
    MakeCamera({0, 0, -10});
    auto sprite = WhiteSprite();
    auto world = [&](const char* name, float z, glm::vec4 color) {
        auto* go = GameObject::Create(name);
        go->GetTransform().SetPosition({0, 0, z});
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        r->color = color;
    };
    // Created nearest first, the reverse of the expected drawing order, so drawing in creation
    // order would fail. From the camera at z -10 the distances are 5, 10 and 15.
    world("near", -5, kBlue);
    world("middle", 0, kRed);
    world("far", 5, kGreen);

    // Created before the other canvas but with a higher sorting order, so it must still be drawn
    // last.
    auto* top = MakeCanvas("Top", 1);
    MakeImage(top, "yellow", kYellow);
    auto* bottom = MakeCanvas("Bottom", 0);
    auto* parent = MakeImage(bottom, "parent", kCyan);
    MakeImage(&parent->GetGameObject(), "child", kMagenta);
    MakeImage(bottom, "sibling", kGrey);

    Frames(1);
    // A child comes right after its parent and before the parent's next sibling, hence cyan,
    // magenta, grey.
    EXPECT_EQ(DrawnColors(), (std::vector<glm::vec4>{kGreen, kRed, kBlue, kCyan, kMagenta, kGrey, kYellow}));
}

TEST_F(RenderTest, CanvasGroupsMultiplyOpacityAndHiddenGraphicsAreNotDrawn) {
    auto* canvas = MakeCanvas("Canvas");
    auto* outer = MakeImage(canvas, "outer", kRed);
    outer->GetGameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* inner = MakeImage(&outer->GetGameObject(), "inner", {0, 1, 0, 0.8f});
    inner->GetGameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeImage(canvas, "disabled", kBlue)->SetEnabled(false);
    MakeImage(canvas, "inactive", kBlue)->GetGameObject().SetActive(false);
    auto* faded = MakeImage(canvas, "faded", kBlue);
    faded->GetGameObject().AddComponent<CanvasGroup>()->alpha = 0;
    auto* ignoredGroup = MakeImage(canvas, "ignoredGroup", kYellow);
    auto* off = ignoredGroup->GetGameObject().AddComponent<CanvasGroup>();
    off->alpha = 0;
    // A disabled group has no effect, so its alpha of 0 must not hide the image.
    off->SetEnabled(false);

    Frames(1);
    auto colors = DrawnColors();
    // Of the six images only outer, inner and ignoredGroup are left.
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_FLOAT_EQ(colors[0].a, 0.5f);
    // The image's own 0.8 times 0.5 from its group and 0.5 from the outer group gives 0.2.
    EXPECT_FLOAT_EQ(colors[1].a, 0.2f);
    EXPECT_EQ(colors[2], kYellow);
}

TEST_F(RenderTest, AnImageCoversItsRectangleInScreenPixels) {
    struct Case {
        float scaleFactor;
        bool preserveAspect;
        glm::vec2 lo, hi;
    };
    // The image: at (100, 50) in layout units, 40 x 40, pivot in the middle; its sprite is twice as wide
    // as high.
    const Case cases[] = {
        {1, false, {100, 50}, {140, 90}},
        {2, false, {200, 100}, {280, 180}},
        {1, true, {100, 60}, {140, 80}},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        auto* canvas = MakeCanvas("Canvas");
        canvas->GetComponent<Canvas>()->scaleFactor = c.scaleFactor;
        auto* image = MakeImage(canvas, "image", kRed, {100, 50}, {40, 40});
        auto* rt = image->Rect();
        // With the pivot in the middle the anchored position names the centre, so (120, 70) and a
        // size of 40 put the corner at (100, 50) again. A scale factor of 2 doubles everything, to
        // 200..280 by 100..180. With the aspect kept, the 8 x 4 sprite fills the width of 40 but
        // only 20 of the height, centred on y 70, which gives 60..80.
        rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = {120, 70};
        image->sprite = WhiteSprite(8, 4);
        image->preserveAspect = c.preserveAspect;
        Frames(1);
        Bounds b = BoundsOf(AllVertices());
        EXPECT_EQ(b.lo, c.lo) << c.scaleFactor << c.preserveAspect;
        EXPECT_EQ(b.hi, c.hi) << c.scaleFactor << c.preserveAspect;
    }
}

TEST_F(RenderTest, AnImageWithoutSpriteIsAPlainRectangle) {
    auto* canvas = MakeCanvas("Canvas");
    MakeImage(canvas, "plain", kRed);
    MakeImage(canvas, "textured", kRed)->sprite = WhiteSprite();
    Frames(1);
    // The images have the same colour and place, but a draw call has one texture, so they can't
    // share a call. Texture 0 means none.
    ASSERT_EQ(backend->Calls().size(), 2u);
    EXPECT_EQ(backend->Calls()[0].texture, 0u);
    EXPECT_NE(backend->Calls()[1].texture, 0u);
}

TEST_F(RenderTest, AnInterfaceFaceTurnedAwayFromTheViewerIsNotDrawn) {
    struct Case {
        float yaw;
        bool drawn;
    };
    // A face shows while it is turned less than 90 degrees from the viewer, to either side: -80 is
    // drawn, 100 is not.
    const Case cases[] = {{0, true}, {60, true}, {100, false}, {180, false}, {-80, true}};
    for (const Case& c : cases) {
        Engine::Reset();
        auto* canvas = MakeCanvas("Canvas");
        auto* image = MakeImage(canvas, "face", kRed, {100, 100}, {50, 80});
        image->GetTransform().SetLocalEulerAngles({0, c.yaw, 0});
        Frames(1);
        EXPECT_EQ(!backend->Calls().empty(), c.drawn) << c.yaw;
    }
}

namespace {

// The world point of a texture coordinate on a quad (bottom-left, top-left, top-right, bottom-right),
// with v = 0 at the image's top.
glm::vec3 PointAt(const std::array<glm::vec3, 4>& c, glm::vec2 uv) {
    // Goes along the bottom and top edges by u, then from bottom to top by 1 - v because v grows
    // downwards. So uv (0, 0) gives c[1], the top-left corner, and (1, 1) gives c[3], the
    // bottom-right.
    glm::vec3 bottom = glm::mix(c[0], c[3], uv.x), top = glm::mix(c[1], c[2], uv.x);
    return glm::mix(bottom, top, 1.0f - uv.y);
}

}  // namespace

// Vertices have only a 2D position, so the texture is spread evenly on the screen across each
// triangle, which is wrong for a surface seen at a slant. Cutting the quad into smaller pieces
// keeps that error small. A quad facing the camera has no such error and stays at two triangles.
TEST_F(RenderTest, PerspectiveQuadsAreCutSoThatEveryVertexLiesWhereItsTexturePointProjects) {
    struct Case {
        const char* name;
        glm::vec3 cameraPosition, cameraEuler;
        int minTriangles;
    };
    // A 10 x 10 floor around the origin (a sprite of 1000 px at 100 px per unit, laid flat).
    const Case cases[] = {
        {"facing it", {0, 0, -10}, {0, 0, 0}, 2},
        {"slanted", {0, 6, -8}, {35, 0, 0}, 8},
        {"standing on it", {0, 1, 0}, {20, 0, 0}, 8},  // the floor runs behind the camera: clipped
    };
    for (const Case& c : cases) {
        Engine::Reset();
        Camera* cam = MakeCamera(c.cameraPosition, c.cameraEuler);
        auto* floor = GameObject::Create("floor");
        bool flat = std::string(c.name) != "facing it";
        if (flat) floor->GetTransform().SetLocalEulerAngles({90, 0, 0});
        auto* r = floor->AddComponent<SpriteRenderer>();
        r->sprite = WhiteSprite(1000, 1000);
        Frames(1);

        auto vs = AllVertices();
        ASSERT_GE(vs.size() / 3, static_cast<size_t>(c.minTriangles)) << c.name;
        if (!flat) {
            EXPECT_EQ(vs.size() / 3, 2u) << c.name;
        }
        glm::mat4 m = floor->GetTransform().LocalToWorldMatrix();
        std::array<glm::vec3, 4> corners;
        // The sprite's corners in its own space, 10 units wide around the origin, in the order
        // PointAt expects.
        glm::vec2 local[4] = {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}};
        for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(m * glm::vec4(local[i], 0, 1));
        for (const Vertex& v : vs) {
            // Projecting a point in the camera's own plane divides by zero, so clipping has to
            // come before projection.
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << c.name;
            // The uv tells which point of the floor a vertex shows, and that point, projected by
            // the camera, must land on the vertex. This holds for corners made by cutting or
            // clipping too, if their uv was cut along with their position.
            glm::vec3 expected = cam->WorldToScreenPoint(PointAt(corners, v.uv));
            // The z of a screen point is its distance in front of the camera, so nothing may
            // remain nearer than the near plane.
            EXPECT_GE(expected.z, cam->nearClipPlane - 1e-3f) << c.name;
            EXPECT_NEAR(v.position.x, expected.x, 0.5f) << c.name;
            EXPECT_NEAR(v.position.y, expected.y, 0.5f) << c.name;
        }
    }
}

TEST_F(RenderTest, SomethingWhollyBehindTheCameraIsNotDrawn) {
    MakeCamera({0, 0, 0});
    auto* go = GameObject::Create("behind");
    // The camera at the origin looks along +z, so z -3 is behind it. Projected without a check,
    // the sprite would appear mirrored.
    go->GetTransform().SetPosition({0, 0, -3});
    go->AddComponent<SpriteRenderer>()->sprite = WhiteSprite();
    Frames(1);
    EXPECT_TRUE(backend->Calls().empty());
}

TEST_F(RenderTest, ABoxShowsOnlyTheFacesTurnedToTheCamera) {
    struct Case {
        glm::vec3 position, euler;
        size_t faces;
    };
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 0}, 1},     // straight at the front face
        {{0, 5, -5}, {45, 0, 0}, 2},    // from above and in front: top and front
        {{4, 5, -4}, {40, -45, 0}, 3},  // from a corner
    };
    for (const Case& c : cases) {
        Engine::Reset();
        MakeCamera(c.position, c.euler);
        auto* box = GameObject::Create("box")->AddComponent<BoxRenderer>();
        box->color = kGrey;
        Frames(1);
        // A face is two triangles, so six vertices: 6, 12 and 18 for the three cases. The exact
        // count also means that these faces aren't cut further.
        EXPECT_EQ(AllVertices().size(), c.faces * 6) << c.faces;
    }
}

TEST_F(RenderTest, SpriteTexturesAreUploadedOnceRefreshedAfterAChangeAndReleasedWithTheSprite) {
    auto* canvas = MakeCanvas("Canvas");
    auto* a = MakeImage(canvas, "a", kRed);
    auto* b = MakeImage(canvas, "b", kRed);
    a->sprite = b->sprite = WhiteSprite();
    Frames(3);
    EXPECT_EQ(backend->LiveTextures(), 1u);
    // Two images over three frames share one sprite, so one upload has to serve them all.
    EXPECT_EQ(backend->Uploads(), 1);
    a->sprite->MutablePixels()[0] = 0;
    a->sprite->MarkChanged();
    Frames(1);
    // One change costs one more upload, not one for each image that shows the sprite.
    EXPECT_EQ(backend->Uploads(), 2);
    // Both images must let go, since either one keeps the sprite alive. The renderer must not hold
    // it itself, and it frees the texture by the end of the next frame.
    a->sprite.reset();
    b->sprite.reset();
    Frames(1);
    EXPECT_EQ(backend->LiveTextures(), 0u);
}
