/*
 * Checks tooltip panels and the screen areas that open them. An area picks its text by its type
 * and shows it on a panel: one made from the template under its holder, or one given to it that
 * several areas may share. Shown with a holder, a panel stays fixed there; shown without one, it
 * follows the pointer until hidden and is kept inside the screen. The later tests cover the width
 * a panel chooses for its text and how that width holds under a scaled holder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/reflect/Assets.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/TooltipAreaUI.h"
#include "game/TooltipDisplayUI.h"
#include "model/EnglishLocalization.h"
#include "tests/game/cards/CardScene.h"

namespace {

class TooltipTest : public cardtest::CardScene {
protected:
    // An area of the screen whose pointer enter and exit show and hide its tooltip, with its own panel made
    // from the tooltip template under a holder above it.
    TooltipAreaUI& MakeArea(glm::vec2 center, ETooltipType type) {
        auto* go = engine::GameObject::Create("Area", &canvas->GetTransform(), true);
        auto* rect = dynamic_cast<engine::RectTransform*>(&go->GetTransform());
        rect->anchoredPosition = center;
        rect->sizeDelta = {120, 80};
        go->AddComponent<engine::Graphic>();
        auto* holder = engine::GameObject::Create("Holder", &go->GetTransform(), true);
        // The area is 80 high, so a holder 60 above its centre sits 20 above its top edge. With
        // the pivot at the panel's bottom centre the panel grows upward from there and does not
        // cover the area under the pointer.
        dynamic_cast<engine::RectTransform&>(holder->GetTransform()).anchoredPosition = {0, 60};
        auto* area = go->AddComponent<TooltipAreaUI>();
        area->tooltipPrefab.asset = engine::Assets::Load<engine::Template>("ui/cards/Tooltip");
        area->tooltipHolder = &holder->GetTransform();
        area->tooltipPivot = {0.5f, 0.0f};
        area->tooltipType = type;
        auto* trigger = go->AddComponent<engine::EventTrigger>();
        engine::Ref<TooltipAreaUI> ref(area);
        trigger->pointerEnter.AddListener([ref] { ref->ShowTooltip(); });
        trigger->pointerExit.AddListener([ref] { ref->HideTooltip(); });
        return *area;
    }
    // An area has no panel until its first show, so null counts as not shown.
    static bool Shown(TooltipDisplayUI* panel) { return panel && panel->GetGameObject().ActiveInHierarchy(); }
    static std::string TextOf(TooltipDisplayUI* panel) { return panel->textField->text; }
    glm::vec2 At(const TooltipAreaUI& area) { return CenterOf(area.GetTransform()); }
};

TEST_F(TooltipTest, EachKindOfAreaShowsItsTextUnderItsHolderWhileThePointerIsOverIt) {
    CardUI& card = MakeCard(Pair("BAKER"));
    struct Case {
        const char* name;
        ETooltipType type;
        std::string key;
        EResourceType resource;
        std::string expected;
    };
    // The first key is in small letters while other tests use capitals for the same text, so the
    // look-up has to disregard case.
    const Case cases[] = {
        {"a text key", ETooltipType::None, "pick_a_card", EResourceType::Food, "Pick a card"},
        {"gold", ETooltipType::ResourceDescription, "", EResourceType::Gold,
         EnglishLocalization::LocalizeEnglish("TOOLTIP_GOLD")},
        {"crown authority", ETooltipType::ResourceDescription, "", EResourceType::CrownAuthority,
         EnglishLocalization::LocalizeEnglish("TOOLTIP_CROWNAUTHORITY")},
        {"a card side", ETooltipType::CardDescription, "", EResourceType::Food,
         card.cardSideA->CardSideInfo()->GetDescription()},
    };
    // This is the key with its underscore turned into a space, not a description. The guard keeps
    // the gold case from passing by comparing two such leftovers.
    ASSERT_NE(cases[1].expected, "TOOLTIP GOLD");
    // The card serves as a source of text alone: inactive, it cannot take the pointer from the
    // areas, and its side still gives the description.
    card.GetGameObject().SetActive(false);
    for (const Case& c : cases) {
        TooltipAreaUI& area = MakeArea({-300, 0}, c.type);
        area.localizationKey = c.key;
        area.resourceType = c.resource;
        area.cardUI = card.cardSideA.Get();
        MoveMouse(At(area));
        ASSERT_TRUE(Shown(area.TooltipDisplay())) << c.name;
        EXPECT_EQ(TextOf(area.TooltipDisplay()), c.expected) << c.name;
        EXPECT_EQ(area.TooltipDisplay()->GetTransform().GetParent(), area.tooltipHolder.Get()) << c.name;
        MoveMouse({1200, 700});
        EXPECT_FALSE(Shown(area.TooltipDisplay())) << c.name;
        // The next case puts its area at the same place, so this one has to be gone first; the
        // frame lets the destruction take effect.
        engine::Destroy(&area.GetGameObject());
        Frames(1);
    }
}

TEST_F(TooltipTest, AnEmptyTextChangesNothingAndHidingBeforeShowingMakesNoPanel) {
    TooltipAreaUI& empty = MakeArea({-300, 0}, ETooltipType::None);
    empty.HideTooltip();
    EXPECT_EQ(empty.TooltipDisplay(), nullptr);

    TooltipAreaUI& named = MakeArea({300, 0}, ETooltipType::None);
    named.localizationKey = "PICK_A_CARD";
    TooltipDisplayUI& shared = *Make("Tooltip").GetComponent<TooltipDisplayUI>();
    empty.SetCustomTooltip(&shared);
    named.SetCustomTooltip(&shared);
    named.SetCustomTooltip(nullptr);  // none never undoes a given panel
    EXPECT_EQ(named.TooltipDisplay(), &shared);
    named.ShowTooltip();
    const glm::vec3 where = shared.GetTransform().GetPosition();
    // Both areas write to one panel. An area with no text must leave it as the other one set it:
    // still shown, with the same words in the same place.
    empty.ShowTooltip();
    EXPECT_TRUE(Shown(&shared));
    EXPECT_EQ(TextOf(&shared), "Pick a card");
    EXPECT_EQ(shared.GetTransform().GetPosition(), where);
}

TEST_F(TooltipTest, AFixedPanelStaysWhileAPointerPanelFollowsUntilHidden) {
    TooltipAreaUI& area = MakeArea({0, 0}, ETooltipType::None);
    area.localizationKey = "PICK_A_CARD";
    MoveMouse(At(area));
    TooltipDisplayUI& fixed = *area.TooltipDisplay();
    const glm::vec3 where = fixed.GetTransform().GetPosition();
    // The area reaches 60 to each side of its centre and 40 up and down, so the pointer stays
    // inside and no exit hides the panel.
    MoveMouse(At(area) + glm::vec2(20, 10));
    EXPECT_EQ(fixed.GetTransform().GetPosition(), where);

    TooltipDisplayUI& board = *Make("Tooltip").GetComponent<TooltipDisplayUI>();
    // No holder is given here, which is what makes the panel follow the pointer. The pivot of 0, 0
    // puts its lower left corner there, and the points used leave it enough room not to be
    // shifted.
    board.Show({0, 0}, "Forest");
    EXPECT_TRUE(Shown(&board));
    MoveMouse({400, 300});
    EXPECT_EQ(glm::vec2(board.GetTransform().GetPosition()), glm::vec2(400, 300));
    MoveMouse({410, 320});
    EXPECT_EQ(glm::vec2(board.GetTransform().GetPosition()), glm::vec2(410, 320));
    board.Hide();
    MoveMouse({500, 100});
    EXPECT_FALSE(Shown(&board));
    EXPECT_EQ(glm::vec2(board.GetTransform().GetPosition()), glm::vec2(410, 320));
}

TEST_F(TooltipTest, AnAreasOwnPanelIsHiddenWhenTheAreaIsDisabledAndGoesWithIt) {
    TooltipAreaUI& area = MakeArea({0, 0}, ETooltipType::None);
    area.localizationKey = "PICK_A_CARD";
    auto* elsewhere = engine::GameObject::Create("Elsewhere", &canvas->GetTransform(), true);
    area.tooltipHolder = &elsewhere->GetTransform();  // the panel outlives the area's own subtree
    MoveMouse(At(area));
    engine::Ref<TooltipDisplayUI> panel(area.TooltipDisplay());
    ASSERT_TRUE(Shown(panel.Get()));
    // The panel hangs under another object, so a parent going inactive does not hide it; the area
    // itself has to hide it when disabled and destroy it when destroyed.
    area.GetGameObject().SetActive(false);
    EXPECT_FALSE(Shown(panel.Get()));
    area.GetGameObject().SetActive(true);
    area.ShowTooltip();
    ASSERT_TRUE(Shown(panel.Get()));
    engine::Destroy(&area.GetGameObject());
    Frames(1);
    EXPECT_FALSE(panel);
}

TEST_F(TooltipTest, DraggingACardFaceHidesItsTooltipAndTheEndOfTheDragDoesNotBringItBack) {
    CardUI& card = MakeCard(Pair("BAKER"));
    TooltipAreaUI& area = *card.cardSideA->tooltipArea;
    const glm::vec2 at = CenterOf(card.GetTransform());
    MoveMouse(at);
    ASSERT_TRUE(Shown(area.TooltipDisplay()));
    engine::Input::PressMouse();
    Frames(1);
    // A move of 30 with the button down starts the drag and locks the area. The release unlocks it
    // while the pointer is still over the card, and even so the panel must not come back by
    // itself.
    MoveMouse(at + glm::vec2(30, 0));
    EXPECT_TRUE(area.IsLocked());
    EXPECT_FALSE(Shown(area.TooltipDisplay()));
    area.ShowTooltip();  // a locked area still shows when asked
    EXPECT_TRUE(Shown(area.TooltipDisplay()));
    area.HideTooltip();
    engine::Input::ReleaseMouse();
    Frames(1);
    EXPECT_FALSE(area.IsLocked());
    EXPECT_FALSE(Shown(area.TooltipDisplay()));
}

}  // namespace

namespace {

TEST_F(TooltipTest, APanelFitsItsTextBetweenItsLeastAndGreatestWidthAndStaysWholeOnTheScreen) {
    TooltipDisplayUI& panel = *Make("Tooltip").GetComponent<TooltipDisplayUI>();
    auto& rect = dynamic_cast<engine::RectTransform&>(panel.GetTransform());
    const std::string longText =
        "A text of many words, long enough to be wrapped over several lines of the panel at its greatest width, "
        "which no single line of it may pass.";
    struct Case {
        const char* name;
        std::string text;
        float minWidth, maxWidth;  // of the panel
        float maxHeight;
    } cases[] = {
        {"one short word", "Gold", panel.minWidth, panel.minWidth, 60.0f},
        {"one line", "Costs 1 gold. Produces 2 food.", panel.minWidth + 1.0f, panel.maxWidth - 1.0f, 60.0f},
        {"wrapped lines", longText, panel.maxWidth - 60.0f, panel.maxWidth, 200.0f},
    };
    float lastHeight = 0.0f;
    // The rows run from short to long text because the height is expected not to fall. Equal
    // bounds in the first row pin a short word to minWidth exactly; the slack of 60 in the last
    // allows for lines that break between words before the full width.
    for (const Case& c : cases) {
        panel.Show({0.5f, 0.5f}, c.text);
        // Read straight after Show with no frame between, so the fitting has to happen inside that
        // call.
        const glm::vec2 size = rect.Size();
        EXPECT_GE(size.x, c.minWidth) << c.name;
        EXPECT_LE(size.x, c.maxWidth) << c.name;
        EXPECT_LE(size.y, c.maxHeight) << c.name;
        EXPECT_GE(size.y, lastHeight) << c.name;
        lastHeight = size.y;
    }
    EXPECT_GT(lastHeight, 70.0f) << "the long text is wrapped over several lines";

    // At each edge and corner of the screen the panel is moved inside, the pointer still on it.
    for (glm::vec2 pointer : {glm::vec2(2, 360), glm::vec2(1278, 360), glm::vec2(640, 718), glm::vec2(640, 2),
                              glm::vec2(1279, 719), glm::vec2(1, 1)}) {
        // The panel still has the long text and a centred pivot, so with the pointer at x = 2
        // nearly half of it would lie left of the screen; it has to be pushed right until its left
        // edge is at 0 or more.
        MoveMouse(pointer);
        const auto corners = rect.GetWorldCorners();
        EXPECT_GE(corners[0].x, 0.0f) << pointer.x << ", " << pointer.y;
        EXPECT_GE(corners[0].y, 0.0f) << pointer.x << ", " << pointer.y;
        EXPECT_LE(corners[2].x, 1280.0f) << pointer.x << ", " << pointer.y;
        EXPECT_LE(corners[2].y, 720.0f) << pointer.x << ", " << pointer.y;
    }
}

}  // namespace

namespace {

TEST_F(TooltipTest, APanelFittedUnderAScaledHolderWrapsItsTextNoMoreThanAtItsGreatestWidth) {
    engine::FontLibrary fonts;
    if (!fonts.Available()) GTEST_SKIP() << "the Debian font packages are not installed";
    std::vector<std::string> texts;
    for (const char* id : {"FARMER", "BAKER", "HERDSMAN", "MONK", "MERCHANT", "FISHER", "DOG"}) {
        CardUI& card = MakeCard(Pair(id));
        texts.push_back(card.cardSideA->CardSideInfo()->GetDescription());
        texts.push_back(card.cardSideB->CardSideInfo()->GetDescription());
        card.GetGameObject().SetActive(false);
    }
    for (const std::string& text : texts)
        for (float scale : {1.0f, 0.8f, 0.75f, 0.558f}) {
            auto* holder = engine::GameObject::Create("Holder", &canvas->GetTransform(), true);
            holder->GetTransform().SetLocalScale(glm::vec3(scale));
            TooltipDisplayUI& panel = *Make("Tooltip").GetComponent<TooltipDisplayUI>();
            panel.Show(&holder->GetTransform(), {0.5f, 0.5f}, text);
            engine::Text& label = *panel.textField;
            // Text is laid out at whole pixel sizes, so the real scale differs from the one asked
            // for. With a font size of 20, say, and a scale of 0.558, 11.16 rounds to 11 and the
            // scale becomes 0.55. A width fitted without this rounding could be a little short and
            // add a line.
            const float pixelScale = std::round(label.fontSize * scale) / label.fontSize;
            const size_t fitted = label.Layout(fonts, pixelScale).lines.size();
            // At its greatest width the text needs the fewest lines; a fitted panel may be
            // narrower, but not at the price of one more line.
            dynamic_cast<engine::RectTransform&>(panel.GetTransform()).sizeDelta.x = panel.maxWidth;
            EXPECT_EQ(fitted, label.Layout(fonts, pixelScale).lines.size()) << "at scale " << scale << ": " << text;
            // Show has moved the panel under the holder, so destroying the holder takes both.
            engine::Destroy(holder);
            Frames(1);
        }
}

}  // namespace
