/*
 * Checks the arithmetic that turns anchors, pivot, anchored position and size delta into world
 * rectangles, and the way back when a world position or size is set. Panels hang under a canvas
 * centred at (400, 300), so the expected numbers are screen points. No test runs a frame: values
 * are written and read back directly, so reads must already reflect the writes before them.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/RectTransform.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class RectMath : public uitest::UiTest {
protected:
    // A 200 x 100 parent centred on the screen (800 x 600), its pivot in the middle.
    RectTransform* Parent() { return Panel("Parent", {0, 0}, {200, 100}, nullptr, false); }
};

// Corners 0 and 2 are the opposite minimum and maximum corners, which together fix a rectangle
// that is not rotated.
void ExpectCorners(const RectTransform& r, glm::vec2 min, glm::vec2 max) {
    auto c = r.GetWorldCorners();
    EXPECT_NEAR(c[0].x, min.x, 1e-3f);
    EXPECT_NEAR(c[0].y, min.y, 1e-3f);
    EXPECT_NEAR(c[2].x, max.x, 1e-3f);
    EXPECT_NEAR(c[2].y, max.y, 1e-3f);
}

}  // namespace

// The parent spans x 300..500, y 250..350 on screen.
TEST_F(RectMath, AnchorsPivotAndAnchoredPositionPlaceTheRectangle) {
    // Size is the anchor span times the parent's size, plus sizeDelta; the pivot point sits at the
    // anchor plus anchoredPosition. In the first case the pivot is at (400 + 10, 300 + 20) = (410,
    // 320), and half of 50 x 30 either side gives 385..435 by 305..335. In the last, the width is
    // 200 - 40 = 160 starting at 300 + 10.
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        glm::vec2 min, max;
    } cases[] = {
        {"point anchor in the middle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 30}, {385, 305}, {435, 335}},
        {"stretched both ways with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {310, 255}, {490, 345}},
        {"top-left anchor, top-left pivot", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {40, 20}, {305, 325}, {345, 345}},
        {"bottom-right anchor, pivot at the right", {1, 0}, {1, 0}, {1, 0.5f}, {0, 0}, {40, 20}, {460, 240}, {500, 260}},
        {"stretched across, pinned to the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 30}, {300, 260}, {500, 290}},
        {"stretched with an offset pivot", {0, 0}, {1, 1}, {0, 0}, {10, 0}, {-40, 0}, {310, 250}, {470, 350}},
    };
    RectTransform* parent = Parent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* r = Panel(c.name, {0, 0}, {0, 0}, parent, false);
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->anchoredPosition = c.anchoredPosition;
        r->sizeDelta = c.sizeDelta;
        ExpectCorners(*r, c.min, c.max);
        // Size is in layout units and matches the world extent only because nothing here is
        // scaled.
        EXPECT_NEAR(r->Size().x, c.max.x - c.min.x, 1e-3f);
        EXPECT_NEAR(r->Size().y, c.max.y - c.min.y, 1e-3f);
    }
}

TEST_F(RectMath, SettingThePivotMovesTheRectangleAboutItsAnchor) {
    RectTransform* r = Panel("r", {0, 0}, {40, 20}, Parent(), false);
    glm::vec3 pivotPoint = r->GetPosition();
    ExpectCorners(*r, {380, 290}, {420, 310});
    r->pivot = {0, 0};
    EXPECT_EQ(r->GetPosition(), pivotPoint);  // the pivot stays on the anchor ...
    ExpectCorners(*r, {400, 300}, {440, 320});  // ... and the rectangle moves around it
    // With the pivot at its top-right corner, the 40 x 20 rectangle lies left of and below the
    // fixed point (400, 300).
    r->pivot = {1, 1};
    ExpectCorners(*r, {360, 280}, {400, 300});
}

TEST_F(RectMath, WorldReadsReflectChangesMadeEarlierInTheSameCall) {
    RectTransform* parent = Parent();
    RectTransform* child = Panel("child", {0, 0}, {20, 20}, parent, false);
    child->anchorMin = child->anchorMax = {1, 1};  // the parent's top-right corner
    EXPECT_EQ(glm::vec2(child->GetPosition()), glm::vec2(500, 350));
    // The parent grows about its centre, so its right edge moves to 400 + 300 / 2 = 550.
    parent->sizeDelta = {300, 100};
    EXPECT_EQ(glm::vec2(child->GetPosition()), glm::vec2(550, 350));
    parent->anchoredPosition = {-100, 0};
    EXPECT_EQ(glm::vec2(child->GetPosition()), glm::vec2(450, 350));
    // Scaling works about the parent's pivot at (300, 300): the corner offset (150, 50) doubles to
    // (300, 100).
    parent->SetLocalScale({2, 2, 1});
    EXPECT_EQ(glm::vec2(child->GetPosition()), glm::vec2(600, 400));
}

TEST_F(RectMath, WorldPositionRoundTripsUnderAScaledCanvas) {
    canvas->referenceResolution = {400, 300};  // the 800 x 600 screen doubles every layout unit
    // The scale factor follows from the reference resolution only once Fit has run again.
    canvas->Fit();
    ASSERT_FLOAT_EQ(canvas->scaleFactor, 2.0f);
    RectTransform* r = Panel("r", {10, -5}, {50, 50}, nullptr, false);
    // Offsets double too: 400 + 10 * 2 = 420 and 300 - 5 * 2 = 290.
    EXPECT_EQ(glm::vec2(r->GetPosition()), glm::vec2(420, 290));
    ExpectCorners(*r, {370, 240}, {470, 340});

    r->SetPosition({500, 100, 0});
    // The way back divides by the scale: (500 - 400) / 2 = 50 and (100 - 300) / 2 = -100.
    EXPECT_EQ(r->anchoredPosition, glm::vec2(50, -100));
    EXPECT_EQ(glm::vec2(r->GetPosition()), glm::vec2(500, 100));
}

TEST_F(RectMath, ReparentingKeepsTheWorldPositionInTheNewParentsUnits) {
    RectTransform* a = Panel("a", {-200, 0}, {100, 100}, nullptr, false);
    RectTransform* b = Panel("b", {200, 100}, {100, 100}, nullptr, false);
    b->SetLocalScale({0.5f, 0.5f, 1});
    RectTransform* item = Panel("item", {10, 10}, {20, 20}, a, false);
    glm::vec3 before = item->GetPosition();
    item->SetParent(b, true);
    EXPECT_NEAR(item->GetPosition().x, before.x, 1e-3f);
    EXPECT_NEAR(item->GetPosition().y, before.y, 1e-3f);
    // The centre of b is at x = 600 and item was at 210, so the new offset is (210 - 600) / 0.5 =
    // -780.
    EXPECT_NEAR(item->anchoredPosition.x, (before.x - 600.0f) / 0.5f, 1e-3f);
    // A local scale of 2 under a parent scaled by 0.5 keeps the item's size on screen.
    EXPECT_NEAR(item->GetLocalScale().x, 2.0f, 1e-6f);
}

TEST_F(RectMath, SizeWithCurrentAnchorsAccountsForTheAnchorSpan) {
    RectTransform* r = Panel("r", {0, 0}, {0, 0}, Parent(), false);
    r->anchorMin = {0, 0};
    r->anchorMax = {0.5f, 1};
    // The anchors already span 0.5 * 200 = 100 by 1 * 100 = 100, so sizeDelta holds just the
    // difference: 150 - 100 = 50 and 40 - 100 = -60.
    r->SetSizeWithCurrentAnchors({150, 40});
    EXPECT_EQ(r->Size(), glm::vec2(150, 40));
    EXPECT_EQ(r->sizeDelta, glm::vec2(50, -60));
}
