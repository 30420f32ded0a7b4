/*
 * Exercises a single card view from outside: flipping by swipe and wheel, the contents of both
 * faces, dragging, tooltips, shrinking away, and running without a sound player or controller. A
 * test usually makes a view with the scene helpers, sends input at its centre, and reads the
 * result from the view, the sound recorder or the log. A flip changes the logical side at once
 * while the rotation follows over rotationTime, so tests that look at the angle must let time run
 * first.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CardLookups.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/TooltipAreaUI.h"
#include "game/TooltipDisplayUI.h"
#include "tests/game/cards/CardScene.h"

namespace {

using cardtest::CardScene;

class CardUITest : public CardScene {
protected:
    glm::vec2 Center(const CardUI& card) { return CenterOf(card.GetTransform()); }
    static float Yaw(const CardUI& card) { return engine::YawDegrees(card.GetTransform().GetLocalRotation()); }
};

// One row of the swipe table: the finger's movement in pixels, whether the device supports touch,
// and whether side B must show afterwards.
struct SwipeCase {
    const char* name;
    glm::vec2 delta;
    bool touchDevice;
    bool flips;
};

TEST_F(CardUITest, SwipesFlipOnlyWhenLongEnoughMostlySidewaysAndOnATouchDevice) {
    // The limit of 40 is inclusive, so 40 flips and 39.9 does not. Total length alone is not
    // enough: (30, 30) is about 42.4 long and (20, 60) about 63.2, yet both are refused because
    // they are not mostly sideways.
    const SwipeCase cases[] = {
        {"exactly 40 to the right", {40, 0}, true, true},
        {"40 to the left", {-40, 0}, true, true},
        {"39.9 to the right", {39.9f, 0}, true, false},
        {"a diagonal of (30, 30)", {30, 30}, true, false},
        {"mostly upwards", {20, 60}, true, false},
        {"long but without touch", {120, 0}, false, false},
    };
    rules.affordable = false;  // a display-only view before any battle: the swipe is no drag
    for (const SwipeCase& c : cases) {
        CardUI& card = MakeCard(Pair("BAKER"));
        engine::Input::SetTouchSupported(c.touchDevice);
        // The recorder keeps counting through the whole table, so each case compares against the
        // count before its own swipe.
        const int flipsBefore = sfx->Count(ESfxType::CardFlip);
        // Starting half the movement before the centre keeps the path balanced over the card: a
        // swipe of 40 runs from 20 left of the centre to 20 right of it.
        Swipe(Center(card) - c.delta * 0.5f, c.delta);
        EXPECT_EQ(card.IsSideB(), c.flips) << c.name;
        EXPECT_EQ(sfx->Count(ESfxType::CardFlip) - flipsBefore, c.flips ? 1 : 0) << c.name;
        // Every case puts its card in the same place, so the old one must be gone before the next
        // swipe.
        engine::Destroy(&card.GetGameObject());
        RunFor(0.5);
    }
}

TEST_F(CardUITest, TheWheelFlipsEitherWayAndASecondRequestDuringTheTurnIsIgnored) {
    CardUI& card = MakeCard(Pair("BAKER"));
    MoveMouse(Center(card));
    Wheel(-1);
    EXPECT_TRUE(card.IsSideB());  // the shown side changes before the turn is seen
    EXPECT_EQ(card.ActiveCardSide(), card.cardSideB.Get());
    EXPECT_EQ(card.ShownFace()->id, "BUTCHER");
    Wheel(1);
    EXPECT_TRUE(card.IsSideB());
    // The extra 0.05 seconds carries the clock safely past the end of the turn.
    RunFor(card.rotationTime + 0.05);
    EXPECT_NEAR(Yaw(card), 180.0f, 0.01f);
    EXPECT_FALSE(card.IsAnimatingRotation());
    Wheel(1);
    EXPECT_FALSE(card.IsSideB());
    RunFor(card.rotationTime + 0.05);
    // The second turn may finish at 360 instead of 0. Both are the same orientation, so the
    // remainder is compared.
    EXPECT_NEAR(std::fmod(Yaw(card), 360.0f), 0.0f, 0.01f);
    // Three wheel steps were sent, but the one ignored during the turn makes no sound either.
    EXPECT_EQ(sfx->Count(ESfxType::CardFlip), 2);
}

TEST_F(CardUITest, InitOnAFlippingViewCancelsTheFlipAndShowsSideAUnrotated) {
    CardUI& card = MakeCard(Pair("BAKER"));
    MoveMouse(Center(card));
    Wheel(1);
    RunFor(card.rotationTime / 2);
    card.Init(Pair("FARMER"), catalogue, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(card.IsSideB());
    EXPECT_FALSE(card.IsAnimatingRotation());
    // Long enough for the interrupted turn to have finished; had Init left it running, the yaw
    // would have moved away from 0 by now.
    RunFor(card.rotationTime);
    EXPECT_NEAR(Yaw(card), 0.0f, 0.01f);
    EXPECT_EQ(card.ShownFace()->id, "FARMER");
    Wheel(1);  // flips again at once
    EXPECT_TRUE(card.IsSideB());
}

// One Init fills both sides, so side B can be checked here without flipping the card.
TEST_F(CardUITest, AFaceShowsItsSideWithTheCostBadgeOnlyForACostAndTheStainOnlyOnSideA) {
    // BEGGAR costs nothing; its reverse MUSICIAN costs one.
    CardUI& card = MakeCard(Pair("BEGGAR"));
    CardSideUI& a = *card.cardSideA;
    CardSideUI& b = *card.cardSideB;
    EXPECT_EQ(a.titleText->text, "Beggar");
    // A cost of zero switches off the circle, the icon and the number together, so no empty badge
    // remains.
    EXPECT_FALSE(a.circleImage->IsEnabled());
    EXPECT_FALSE(a.costImage->IsEnabled());
    EXPECT_FALSE(a.costText->IsEnabled());
    EXPECT_TRUE(a.stainImage->IsEnabled());
    EXPECT_EQ(a.backgroundImage->sprite, catalogue->GetCardBackgroundSprite(ETerrainType::Town, a.CardSideInfo()->rarity));
    EXPECT_EQ(a.terrainImage->sprite, catalogue->GetTerrainSprite(ETerrainType::Town));
    EXPECT_EQ(a.characterImage->sprite, a.CardSideInfo()->characterSprite);

    EXPECT_TRUE(b.circleImage->IsEnabled());
    EXPECT_TRUE(b.costText->IsEnabled());
    EXPECT_EQ(b.costText->text, "1");
    EXPECT_EQ(b.costImage->sprite, catalogue->GetResourceSprite(b.CardSideInfo()->costType));
    EXPECT_FALSE(b.stainImage->IsEnabled());
    EXPECT_TRUE(a.titleText->cullingEnabled);

    EXPECT_EQ(MakeCard(Pair("BAKER")).ToString(), "Baker - Butcher");
}

TEST_F(CardUITest, FacesMadeUnderAnInactiveParentFindTheirLabelsAtTheirFirstInit) {
    auto* hidden = engine::GameObject::Create("Hidden", &canvas->GetTransform(), true);
    hidden->SetActive(false);
    CardUI& card = *Make("Card", &hidden->GetTransform()).GetComponent<CardUI>();
    CardSideUI& a = *card.cardSideA;
    // Clearing the references forces Init to search by object name, and that search has to reach
    // labels under an inactive parent.
    a.titleText = nullptr;  // the template names them; here they are found by name
    a.costText = nullptr;
    card.Init(Pair("BAKER"), catalogue, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(a.titleText);
    ASSERT_TRUE(a.costText);
    EXPECT_EQ(a.titleText->GetGameObject().GetName(), "Title");
    EXPECT_EQ(a.titleText->text, "Baker");
    EXPECT_EQ(a.costText->GetGameObject().GetName(), "Text (TXL)");
    EXPECT_EQ(a.costText->text, "1");
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

TEST_F(CardUITest, ADisplayOnlyViewNeverMovesButItsDragLocksAndHidesItsTooltip) {
    // The rules still call the card affordable; what makes this view display-only is that MakeCard
    // passes no callbacks. The next test hands over drag callbacks, and there the view moves.
    CardUI& card = MakeCard(Pair("BAKER"));
    const glm::vec3 home = card.GetTransform().GetPosition();
    TooltipAreaUI& area = *card.cardSideA->tooltipArea;
    MoveMouse(Center(card));
    ASSERT_TRUE(area.TooltipDisplay());
    EXPECT_TRUE(area.TooltipDisplay()->GetGameObject().ActiveSelf());

    MouseDrag(Center(card), Center(card) + glm::vec2(200, 0));
    EXPECT_EQ(card.GetTransform().GetPosition(), home);
    EXPECT_FALSE(card.IsDragging());
    EXPECT_EQ(sfx->Count(ESfxType::CardDrag), 0);
    EXPECT_FALSE(area.TooltipDisplay()->GetGameObject().ActiveSelf());  // hidden by the lock, not shown again
    // The lock lasts only as long as the drag, so it must be released even though the view itself
    // never moved.
    EXPECT_FALSE(area.IsLocked());
    EXPECT_EQ(card.GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
}

TEST_F(CardUITest, ADragStartsOnceMovesTheViewFadedAndEndsOpaque) {
    int starts = 0, ends = 0;
    CardUI& card = MakeCard(Pair("BAKER"));
    // MakeCard passes no callbacks, so a second Init with the same pair supplies the ones that
    // make the view draggable.
    card.Init(Pair("BAKER"), catalogue, nullptr, [&](CardUI*) { ++starts; }, [&](CardUI*) { ++ends; }, nullptr);
    const glm::vec2 from = Center(card), to = from + glm::vec2(150, 100);
    MoveMouse(from);
    // The drag is spelled out instead of using MouseDrag, because the checks below need the button
    // still held down.
    engine::Input::PressMouse();
    Frames(1);
    for (int i = 1; i <= 4; ++i) MoveMouse(from + (to - from) * (float(i) / 4.0f));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(sfx->Count(ESfxType::CardDrag), 1);
    EXPECT_TRUE(card.IsDragging());
    EXPECT_FLOAT_EQ(card.canvasGroup->alpha, 0.2f);
    // The view was grabbed at its centre, so its position must match the pointer at the end of the
    // path, 150 right and 100 up from the start.
    EXPECT_NEAR(card.GetTransform().GetPosition().x, to.x, 0.01f);
    EXPECT_NEAR(card.GetTransform().GetPosition().y, to.y, 0.01f);
    Wheel(1);  // no flip while dragging
    EXPECT_FALSE(card.IsSideB());
    engine::Input::ReleaseMouse();
    Frames(1);
    EXPECT_EQ(ends, 1);
    // The drag sound plays once at the start and once more at the release, which makes two.
    EXPECT_EQ(sfx->Count(ESfxType::CardDrag), 2);
    EXPECT_FALSE(card.IsDragging());
    EXPECT_FLOAT_EQ(card.canvasGroup->alpha, 1.0f);
}

TEST_F(CardUITest, AnUnaffordableCardIsNotDraggedButStillReportsTheEndOfTheDrag) {
    rules.affordable = false;
    int starts = 0, ends = 0;
    CardUI& card = MakeCard(Pair("BAKER"));
    card.Init(Pair("BAKER"), catalogue, nullptr, [&](CardUI*) { ++starts; }, [&](CardUI*) { ++ends; }, nullptr);
    const glm::vec3 home = card.GetTransform().GetPosition();
    MouseDrag(Center(card), Center(card) + glm::vec2(150, 0));
    EXPECT_EQ(starts, 0);
    // The end is reported without a matching start, so a receiver must not assume that the two
    // callbacks come in pairs.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(card.GetTransform().GetPosition(), home);
}

TEST_F(CardUITest, ADyingViewShrinksToTheEndAndRefusesFlipsDragsRaisingAndFlights) {
    int starts = 0, hovers = 0;
    CardUI& card = MakeCard(Pair("BAKER"));
    card.Init(
        Pair("BAKER"), catalogue, [&](CardUI*, bool, bool) { ++hovers; }, [&](CardUI*) { ++starts; },
        [](CardUI*) {}, nullptr);
    // A Ref turns false once its object is destroyed, which a plain C++ reference cannot show. It
    // is how the test observes the view's end.
    engine::Ref<CardUI> view(&card);
    const glm::vec2 at = Center(card);
    card.DestroyCard();
    card.DestroyCard();  // a second call does not restart the shrink
    card.ToggleHighlight(true);
    EXPECT_FALSE(card.IsHighlighted());
    MoveMouse(at);
    Wheel(1);
    EXPECT_FALSE(card.IsSideB());
    MouseDrag(at, at + glm::vec2(100, 0), 2);
    EXPECT_EQ(starts, 0);
    // The mouse passed over the view while it was shrinking, so the hover callback has to stay
    // silent as well.
    EXPECT_EQ(hovers, 0);
    auto* slot = engine::GameObject::Create("Slot", &canvas->GetTransform(), true);
    card.AnimateAppearance(dynamic_cast<engine::RectTransform*>(&slot->GetTransform()),
                           dynamic_cast<engine::RectTransform*>(&slot->GetTransform()), 0, true);
    // The input above has already run seven frames since DestroyCard. After 0.2 seconds more the
    // view must be under half size, and after another 0.35 it must be gone. A restarted shrink or
    // an accepted flight could upset this timing.
    RunFor(0.2);
    // Stops the test if the view is already gone, since the next line still reads through the card
    // reference.
    ASSERT_TRUE(view);
    EXPECT_LT(card.GetTransform().GetLocalScale().x, 0.5f);
    RunFor(0.35);
    EXPECT_FALSE(view);
}

TEST_F(CardUITest, WithoutSoundPlayerOrControllerEachIsReportedOnceAndNothingBreaks) {
    CardUI& card = MakeCard(Pair("BAKER"));
    engine::Destroy(&sfx->GetGameObject());
    cardlookups::SetRules(nullptr);  // and no DemoGameManager in the scene
    // Runs a frame so that the sound player is really gone before the card looks for it.
    Frames(1);
    MoveMouse(Center(card));
    // Two rounds are needed to show that a warning is not repeated. The second wheel step acts
    // where the first drag let go, 60 pixels right of the centre, which is still on the card.
    for (int i = 0; i < 2; ++i) {
        Wheel(1);
        RunFor(card.rotationTime + 0.05);
        MouseDrag(Center(card), Center(card) + glm::vec2(60, 0), 2);
    }
    EXPECT_FALSE(card.IsSideB());  // flipped twice
    EXPECT_EQ(log->Count(engine::LogLevel::Warning, "no SoundPlayer in the scene"), 1u);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning, "no DemoGameManager in the scene"), 1u);
    EXPECT_FALSE(card.cardSideA->tooltipArea->IsLocked());  // without a controller no card can be paid for
}

}  // namespace
