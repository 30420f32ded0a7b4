/*
 * Draws labels through the renderer onto a recording back end and judges them by the vertices,
 * colours and upload counts that come out. A shared helper gives canvas labels the rectangle from
 * (100, 200) to (400, 260), and the expected edges follow from those numbers. The fixture's table
 * knows a single inline sprite, whose texture tells sprite vertices from glyph vertices. A change
 * to a label is seen only after a further frame has run.
 */
#include <gtest/gtest.h>

#include "engine/render/FontLibrary.h"
#include "engine/render/SpriteTable.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

class TextDraw : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // This needs the renderer set up by the base class. A skip in SetUp also skips the test
        // body, so table and time are not used unset.
        if (!renderer->Fonts().Available()) GTEST_SKIP() << "the Debian font packages are not installed";
        table = std::make_shared<SpriteTable>();
        time = WhiteSprite(8, 8);
        table->sprites.push_back({"time", time});
    }

    // A label of 300 x 60 with its bottom-left corner at (100, 200) on a canvas.
    Text* MakeLabel(const std::string& content) {
        auto* canvas = MakeCanvas("Canvas");
        auto* go = GameObject::Create("Label", &canvas->GetTransform(), true);
        auto* rt = static_cast<RectTransform*>(&go->GetTransform());
        // With anchors and pivot all zero, anchoredPosition is the offset of the label's
        // bottom-left corner from the canvas's, and sizeDelta is the label's whole size: x runs
        // from 100 to 400 and y from 200 to 260.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {100, 200};
        rt->sizeDelta = {300, 60};
        auto* t = go->AddComponent<Text>();
        t->text = content;
        t->fontSize = 20;
        t->spriteTable = table;
        return t;
    }

    std::vector<Vertex> VerticesWithTexture(bool ofSprite) const {
        std::vector<Vertex> out;
        // The sprite's texture splits the calls in two groups. Calls with texture 0 are left out
        // of both, so passing false gives the glyph vertices alone.
        TextureId spriteTexture = renderer->TextureFor(*time);
        for (auto& call : backend->Calls())
            if ((call.texture == spriteTexture) == ofSprite && call.texture != 0)
                out.insert(out.end(), call.vertices.begin(), call.vertices.end());
        return out;
    }

    std::shared_ptr<SpriteTable> table;
    std::shared_ptr<Sprite> time;
};

// Returns (left, bottom, right, top). The box starts inside out, so the first vertex sets all four
// sides; an empty list leaves the infinities, which a caller can detect with isfinite.
glm::vec4 Box(const std::vector<Vertex>& vs) {
    glm::vec4 b(INFINITY, INFINITY, -INFINITY, -INFINITY);
    for (auto& v : vs) b = {std::min(b.x, v.position.x), std::min(b.y, v.position.y), std::max(b.z, v.position.x),
                            std::max(b.w, v.position.y)};
    return b;
}

}  // namespace

TEST_F(TextDraw, GlyphsStartAtTheTopLeftOfTheRectangleAndStayInside) {
    MakeLabel("Hello world");
    Frames(1);
    glm::vec4 ink = Box(VerticesWithTexture(false));
    ASSERT_TRUE(std::isfinite(ink.x));
    EXPECT_NEAR(ink.x, 100, 3);           // left edge
    EXPECT_NEAR(ink.w, 260, 6);           // top of the capitals just under the rectangle's top (y 260)
    EXPECT_LE(ink.w, 260);
    EXPECT_GT(ink.y, 200);                // one line: well above the bottom
    EXPECT_LT(ink.z, 400);
}

TEST_F(TextDraw, AlignmentAndWrappingMoveTheInk) {
    Text* t = MakeLabel("Hello");
    t->horizontalAlignment = text::HorizontalAlignment::Right;
    t->verticalAlignment = text::VerticalAlignment::Bottom;
    Frames(1);
    glm::vec4 ink = Box(VerticesWithTexture(false));
    EXPECT_NEAR(ink.z, 400, 3);
    // The baseline lies Descent(20) above the bottom edge, and no letter of Hello reaches below
    // the baseline, so the lowest ink is there.
    EXPECT_NEAR(ink.y, 200 + renderer->Fonts().Descent(20), 3);

    t->horizontalAlignment = text::HorizontalAlignment::Left;
    t->verticalAlignment = text::VerticalAlignment::Top;
    t->text = "word word word word word word word word";
    Frames(1);
    glm::vec4 wrapped = Box(VerticesWithTexture(false));
    EXPECT_LE(wrapped.z, 400);
    EXPECT_LT(wrapped.y, 230);  // a second line below the first
}

TEST_F(TextDraw, InlineSpritesAreDrawnInTheLineAndUnknownOnesAsWritten) {
    MakeLabel("<sprite name=time>3 <sprite name=nosuch>");
    Frames(1);
    glm::vec4 sprite = Box(VerticesWithTexture(true));
    float ascent = renderer->Fonts().Ascent(20), descent = renderer->Fonts().Descent(20);
    EXPECT_NEAR(sprite.x, 100, 1);
    EXPECT_NEAR(sprite.w - sprite.y, ascent + descent, 1);  // as high as the line
    EXPECT_NEAR(sprite.z - sprite.x, ascent + descent, 1);  // square sprite
    EXPECT_NEAR(sprite.w, 260, 1);
    EXPECT_EQ(log->Count(LogLevel::Warning, "nosuch"), 1u);
    // The unknown tag's characters are drawn: far more glyphs than "3".
    EXPECT_GT(VerticesWithTexture(false).size(), 6u * 10);
}

TEST_F(TextDraw, CullingSkipsALabelOutsideTheScreenOnlyWhenTurnedOn) {
    Text* t = MakeLabel("Far away");
    // The rectangle now spans x from -1000 to -700, wholly left of the screen, and is still drawn
    // because culling is off. At -40 further down it spans -40 to 260 and crosses the screen's
    // edge.
    static_cast<RectTransform*>(t->Rect())->anchoredPosition = {-1000, 200};
    Frames(1);
    EXPECT_FALSE(backend->Calls().empty());
    t->cullingEnabled = true;
    Frames(1);
    EXPECT_TRUE(backend->Calls().empty());
    EXPECT_EQ(renderer->LastFrame().culledTexts, 1);
    static_cast<RectTransform*>(t->Rect())->anchoredPosition = {-40, 200};  // the text partly on screen
    Frames(1);
    EXPECT_FALSE(backend->Calls().empty());
}

TEST_F(TextDraw, AFadedLabelTintsItsGlyphsAndAColourTagOverridesTheColour) {
    Text* t = MakeLabel("a<color=red>b");
    t->color = {0, 0, 1, 0.5f};
    Frames(1);
    auto colors = DrawnColors();
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0], glm::vec4(0, 0, 1, 0.5f));
    // The tag replaces red, green and blue only; the alpha of 0.5 still comes from the label, so a
    // fade reaches tagged text too.
    EXPECT_EQ(colors[1], glm::vec4(1, 0, 0, 0.5f));
}

TEST_F(TextDraw, AWorldLabelIsDrawnThroughTheCameraFromBothSides) {
    MakeCamera({0, 0, -10});
    auto* go = GameObject::Create("Caption", nullptr, true);
    auto* rt = static_cast<RectTransform*>(&go->GetTransform());
    rt->sizeDelta = {4, 1};
    auto* t = go->AddComponent<WorldText>();
    t->text = "<sprite name=time>2";
    t->fontSize = 0.5f;
    t->spriteTable = table;
    t->horizontalAlignment = text::HorizontalAlignment::Center;
    Frames(1);
    glm::vec4 front = Box(AllVertices());
    // Centred on the screen's middle (400, 300), about 0.5 units high at 10 units from a 60 degree camera.
    EXPECT_NEAR((front.x + front.z) / 2, 400, 4);
    // The camera sees 2 * 10 * tan(30 degrees), about 11.5 units, over 600 pixels. That is about
    // 52 pixels a unit, so half a unit comes to about 26 pixels, between the two limits.
    EXPECT_LT(front.w - front.y, 40);
    EXPECT_GT(front.w - front.y, 10);
    // Half a turn about y shows the camera the label's back, where dropping back faces would leave
    // no vertices.
    go->GetTransform().SetLocalEulerAngles({0, 180, 0});
    Frames(1);
    EXPECT_FALSE(AllVertices().empty());
}

TEST_F(TextDraw, ANewGlyphUploadsOnlyTheRectangleItWasDrawnIn) {
    Text* label = MakeLabel("abc");
    Frames(1);
    // Taken after the first frame, so the uploads for a, b and c are already counted and Q is the
    // only new glyph.
    int64_t before = backend->UploadedPixels();
    int uploads = backend->Uploads();
    label->text = "abcQ";
    Frames(1);
    EXPECT_EQ(backend->Uploads(), uploads + 1) << "the page is updated once";
    int64_t sent = backend->UploadedPixels() - before;
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 40 * 40) << "a glyph's rectangle, not the whole page";
    // New glyphs of two labels in one frame: they are all made before the frame draws, so the page is updated
    // once, by the rectangle around them.
    label->text = "abcQxyz";
    Text* other = MakeLabel("W");
    other->fontSize = 30;
    Frames(1);
    EXPECT_EQ(backend->Uploads(), uploads + 2);
    // Taking off before and sent leaves the pixels of the second update alone: x, y and z at size
    // 20 and W at size 30, within 10000 pixels.
    EXPECT_LT(backend->UploadedPixels() - before - sent, 200 * 50);
    Frames(2);
    EXPECT_EQ(backend->Uploads(), uploads + 2) << "nothing new, nothing sent";
}
