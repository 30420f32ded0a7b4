/*
 * Checks where row and grid layout groups put their children, and when. Each test makes a fixed
 * parent, adds a layout group and plain panels, then compares top-left corners with positions
 * worked out by hand. Rebuild applies changed settings at once, while the end of the row test
 * relies on a frame to do it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/LayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class Layouts : public uitest::UiTest {
protected:
    // A 300 x 200 parent centred on the 800 x 600 screen: its top-left corner is at (250, 400).
    RectTransform* Parent() { return Panel("Parent", {0, 0}, {300, 200}, nullptr, false); }

    // Top-left corners of the children relative to the parent's top-left corner, y downwards.
    static std::vector<glm::vec2> TopLefts(const std::vector<RectTransform*>& children) {
        std::vector<glm::vec2> out;
        for (auto* c : children) {
            // Corner 1 is the top left. World y grows upwards, so it is subtracted from the
            // parent's top edge at 400; the constants hold only while the parent stays where
            // Parent put it.
            auto corners = c->GetWorldCorners();
            out.emplace_back(corners[1].x - 250.0f, 400.0f - corners[1].y);
        }
        return out;
    }
};

}  // namespace

TEST_F(Layouts, ARowPlacesOnlyActiveChildrenWithSpacingPaddingAndAlignment) {
    RectTransform* parent = Parent();
    auto* row = parent->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    row->spacing = 10;
    // The order is left, right, top, bottom, which leaves 300 - 5 - 15 = 280 by 200 - 20 - 0 = 180
    // inside.
    row->padding = {5, 15, 20, 0};
    std::vector<RectTransform*> kids = {Panel("a", {0, 0}, {50, 40}, parent, false),
                                        Panel("hidden", {0, 0}, {70, 40}, parent, false),
                                        Panel("b", {0, 0}, {100, 20}, parent, false)};
    // An inactive child takes neither its width nor a gap: the row uses 50 + 10 + 100 = 160, not
    // 240.
    kids[1]->GetGameObject().SetActive(false);
    kids[2]->pivot = {1, 0};  // the pivot does not move a placed child

    // For MiddleCenter, a starts at 5 + (280 - 160) / 2 = 65 and b at 65 + 50 + 10 = 125. Each
    // child is centred in height by itself: 20 + (180 - 40) / 2 = 90 for a, 20 + (180 - 20) / 2 =
    // 100 for b.
    struct Case {
        TextAnchor alignment;
        std::vector<glm::vec2> expected;  // a, then b
    } cases[] = {
        {TextAnchor::UpperLeft, {{5, 20}, {65, 20}}},
        {TextAnchor::MiddleCenter, {{65, 90}, {125, 100}}},  // 280 wide inside, 160 used; 180 high inside
        {TextAnchor::LowerRight, {{125, 160}, {185, 180}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        row->childAlignment = c.alignment;
        row->Rebuild();
        EXPECT_EQ(TopLefts({kids[0], kids[2]}), c.expected);
    }
    EXPECT_EQ(kids[2]->Size(), glm::vec2(100, 20)) << "a row keeps the children's sizes";

    // The layout follows changes by itself after the frame's updates.
    row->childAlignment = TextAnchor::UpperLeft;
    // The middle child now takes x = 65 and pushes b to 65 + 70 + 10 = 145.
    kids[1]->GetGameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(TopLefts(kids), (std::vector<glm::vec2>{{5, 20}, {65, 20}, {145, 20}}));
}

TEST_F(Layouts, AGridFillsRowsOfCellsByConstraint) {
    RectTransform* parent = Parent();
    auto* grid = parent->GetGameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {60, 40};
    grid->spacing = {10, 5};
    grid->padding = {10, 10, 10, 10};
    std::vector<RectTransform*> kids;
    // The panels start at 1 x 1, so the 60 x 40 checked at the end can only come from the grid.
    for (int i = 0; i < 6; ++i) kids.push_back(Panel("cell", {0, 0}, {1, 1}, parent, false));
    kids[5]->GetGameObject().SetActive(false);

    // Cells step by 60 + 10 = 70 across and 40 + 5 = 45 down. With two fixed rows, five active
    // children need three columns, so the block starts at 10 + (280 - 200) / 2 = 50; the shorter
    // second row starts there too and is not centred by itself.
    struct Case {
        GridLayoutGroup::Constraint constraint;
        int count;
        TextAnchor alignment;
        std::vector<glm::vec2> expected;
    } cases[] = {
        // 280 wide inside: four 60-wide cells with 10 between fit (270).
        {GridLayoutGroup::Constraint::Flexible, 0, TextAnchor::UpperLeft,
         {{10, 10}, {80, 10}, {150, 10}, {220, 10}, {10, 55}}},
        {GridLayoutGroup::Constraint::FixedColumnCount, 2, TextAnchor::UpperLeft,
         {{10, 10}, {80, 10}, {10, 55}, {80, 55}, {10, 100}}},
        {GridLayoutGroup::Constraint::FixedRowCount, 2, TextAnchor::UpperCenter,  // 3 columns: 200 of 280 used
         {{50, 10}, {120, 10}, {190, 10}, {50, 55}, {120, 55}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.constraint));
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        grid->childAlignment = c.alignment;
        grid->Rebuild();
        EXPECT_EQ(TopLefts({kids[0], kids[1], kids[2], kids[3], kids[4]}), c.expected);
    }
    EXPECT_EQ(kids[0]->Size(), glm::vec2(60, 40)) << "cells are sized by the grid";
}
