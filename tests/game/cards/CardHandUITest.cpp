/*
 * Drives a hand of card views with synthetic mouse and touch input and checks where the cards lie,
 * which one is raised or dragged, and what a play leaves behind. The fixture plays the controller:
 * when the scripted rules let a drop through, onUse takes the pair out of the test's own list,
 * adds the scripted draws and calls ShowHand again. Time moves through Frames, RunFor and the
 * pointer helpers, so a check placed straight after a call on the hand sees the state before an
 * animation has advanced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "game/CardHandUI.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "model/BattleInfo.h"
#include "model/CardDragState.h"
#include "model/GameBoard.h"
#include "model/TileDisplay.h"
#include "tests/game/cards/CardScene.h"

namespace {

// The list of pairs and the hand's views are in two separate orders: the list gains draws at its
// end, while the hand puts new cards at its left. Tests that care about identity hold view
// pointers taken before the play, not indices.
class CardHandUITest : public cardtest::CardScene {
protected:
    // A screen corner over neither the hand nor a tile.
    static constexpr glm::vec2 kOffBoard{4.0f, 716.0f};
    void SetUp() override {
        CardScene::SetUp();
        hand = Make("CardHand").GetComponent<CardHandUI>();
        ASSERT_TRUE(hand);
        // What the controller does with a play: the model's hand loses the pair (and draws), then is laid out.
        rules.onUse = [this](CardUI* card) {
            // Erasing the first match takes out one pair even when the hand holds two equal ones.
            // After MONK is played from the five, the list is BAKER, FARMER, FISHER, MINER, plus
            // whatever draws holds.
            auto found = std::find(model.begin(), model.end(), card->GetData());
            if (found != model.end()) model.erase(found);
            for (auto& drawn : draws) model.push_back(drawn);
            hand->ShowHand(model, catalogue);
        };
    }
    void Deal(std::vector<CardPair> pairs) {
        model = std::move(pairs);
        hand->ShowHand(model, catalogue);
        RunFor(2.0);  // every card has landed
    }
    std::vector<CardPair> Five() {
        return {Pair("BAKER"), Pair("FARMER"), Pair("MONK"), Pair("FISHER"), Pair("MINER")};
    }
    CardUI& View(size_t i) { return *hand->CardsUI().at(i); }
    // The centre of the card's slot, its resting rectangle, where the pointer takes it.
    glm::vec2 At(const CardUI& card) {
        // A raised card hangs under the highlight holder, so its own rectangle would be the wrong
        // place to aim at. The slot with the card's index stays put; a view that is no longer in
        // the hand falls back to its own centre.
        const auto& cards = hand->CardsUI();
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards[i].Get() == &card) return CenterOf(*hand->CardSlotsUI().at(i));
        return CenterOf(card.GetTransform());
    }
    glm::vec2 SlotPosition(size_t i) const { return hand->CardSlotsUI().at(i)->anchoredPosition; }
    // Presses on the card and drags it up into the middle of the screen, keeping the button down.
    void BeginDrag(const CardUI& card) {
        // The start point is taken once, so the three moves end 80, 160 and 240 above it whatever
        // the card does meanwhile. The press gets a frame of its own, so it is seen at the card
        // before the first move.
        const glm::vec2 from = At(card);
        MoveMouse(from);
        engine::Input::PressMouse();
        Frames(1);
        for (int i = 1; i <= 3; ++i) MoveMouse(from + glm::vec2(0, 80.0f * float(i)));
    }
    void Drop() {
        engine::Input::ReleaseMouse();
        Frames(1);
    }
    // Builds a 2 x 2 board and gives it to the hand, whose hovered card raises the tiles it fits.
    // A test that reads Height has to call this before the hover.
    GameBoard& MeadowBoard() {
        auto tmpl = engine::Assets::Load<engine::Template>("model/GameBoard");
        GameBoard& board = *engine::Instantiate(*tmpl)->GetComponent<GameBoard>();
        BattleInfo battle;
        battle.boardDimension = {2, 2};
        board.SpawnLevel(battle);
        RunFor(2.0);
        hand->gameBoard = &board;
        return board;
    }
    static float Height(const GameBoard& board) { return board.TileAt({0, 0})->GetTransform().GetLocalPosition().y; }

    CardHandUI* hand = nullptr;
    std::vector<CardPair> model;
    std::vector<CardPair> draws;
};

// No time is run before the checks, so the slots have to be in place as soon as ShowHand returns.
// For four cards they stand at x 0, 151, 302, 453 and heights 0, 5, 10, 5, and the holder moves to
// (151 - 604) / 2 = -226.5, which puts the middle of the row at zero.
TEST_F(CardHandUITest, SlotsStandOnAnArcAndTheHolderCentresThemForOneToSevenCards) {
    hand->distanceBetweenCards = 151;
    // Row n - 1 holds the heights for n cards in units of 5. The peak is at index n / 2 rounded
    // down, so an even row peaks right of its middle: six cards give 0, 1, 2, 3, 2, 1.
    const std::vector<std::vector<int>> heights = {{0},          {0, 1},          {0, 1, 0},          {0, 1, 2, 1},
                                                   {0, 1, 2, 1, 0}, {0, 1, 2, 3, 2, 1}, {0, 1, 2, 3, 2, 1, 0}};
    const std::vector<std::string> ids = {"BAKER", "FARMER", "MONK", "FISHER", "MINER", "WOLF", "DOG"};
    for (size_t n = 1; n <= 7; ++n) {
        std::vector<CardPair> cards;
        for (size_t i = 0; i < n; ++i) cards.push_back(Pair(ids[i]));
        hand->Reset();
        hand->ShowHand(cards, catalogue);
        EXPECT_EQ(hand->CardsUI().size(), n);
        EXPECT_FLOAT_EQ(hand->cardsHolder->anchoredPosition.x, (151.0f - float(n) * 151.0f) / 2.0f) << n;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(SlotPosition(i), glm::vec2(float(i) * 151.0f, 5.0f * float(heights[n - 1][i]))) << n << " " << i;
            EXPECT_TRUE(hand->CardSlotsUI()[i]->GetGameObject().ActiveSelf());
        }
        Frames(1);
    }
    EXPECT_FLOAT_EQ(hand->cardsHolder->anchoredPosition.x, -453.0f);
    hand->Reset();
    hand->ShowHand({Pair("BAKER"), Pair("FARMER"), Pair("MONK"), Pair("FISHER")}, catalogue);
    EXPECT_FLOAT_EQ(hand->cardsHolder->anchoredPosition.x, -226.5f);
    EXPECT_FALSE(hand->CardSlotsUI()[4]->GetGameObject().ActiveSelf());  // the pool only grows
    EXPECT_EQ(hand->CardSlotsUI().size(), 7u);
}

// A raised card leaves part of its resting place. If hovering followed the raised view, a pointer
// near a corner would fall off it, lower it, meet it again and make it flicker; watching frame by
// frame for two seconds catches that.
TEST_F(CardHandUITest, APointerAnywhereOnACardsRestingRectangleKeepsItRaisedAndGrabsIt) {
    const std::vector<CardPair> pool = {Pair("BAKER"),  Pair("FARMER"), Pair("MONK"),  Pair("FISHER"),
                                        Pair("MINER"),  Pair("WOLF"),   Pair("DOG")};
    // Points of the resting rectangle, as fractions of its width and height from its lower left corner: its
    // corners and edges just inside, where the raised card no longer is, and its middle.
    const glm::vec2 spots[] = {{0.03f, 0.03f}, {0.5f, 0.03f}, {0.97f, 0.03f}, {0.03f, 0.97f},
                               {0.97f, 0.97f}, {0.5f, 0.5f}};
    for (size_t n = 1; n <= pool.size(); ++n) {
        // Each round adds one pair, and a new card goes in at the left, so View(i) need not show
        // pool[i]. For that reason the checks compare views and not pairs.
        Deal(std::vector<CardPair>(pool.begin(), pool.begin() + long(n)));
        // Where each card lies at rest, before any is raised.
        std::vector<std::pair<glm::vec2, glm::vec2>> resting;
        for (size_t i = 0; i < n; ++i) {
            const auto corners = dynamic_cast<engine::RectTransform&>(View(i).GetTransform()).GetWorldCorners();
            resting.emplace_back(glm::vec2(corners[0]), glm::vec2(corners[2]));
        }
        for (size_t i = 0; i < n; ++i) {
            const auto [low, high] = resting[i];
            CardUI& card = View(i);
            for (const glm::vec2 f : spots) {
                SCOPED_TRACE(testing::Message() << n << " cards, card " << i << ", point " << f.x << "," << f.y);
                MoveMouse(low + (high - low) * f);
                bool steady = true;
                for (int frame = 0; frame < 120 && steady; ++frame) {  // 2 s at 60 frames a second
                    RunFor(1.0 / 60);
                    steady = hand->HighlightedCard() == &card && card.IsHighlighted();
                }
                EXPECT_TRUE(steady) << "the card did not stay raised";
            }
            // Grabbing there drags this card.
            const glm::vec2 at = low + (high - low) * glm::vec2(0.5f, 0.1f);
            MoveMouse(at);
            engine::Input::PressMouse();
            Frames(1);
            MoveMouse(at + glm::vec2(0, 60));
            MoveMouse(at + glm::vec2(0, 120));
            EXPECT_EQ(CardHandUI::CardInDrag(), &card) << n << " cards, card " << i;
            // A refused drop keeps the card in the hand. An accepted one would run onUse, shorten
            // the hand and make the stored rectangles wrong for the cards still to be tried.
            rules.accept = false;
            MoveMouse(kOffBoard);
            Drop();
            rules.accept = true;
        }
        // Leaves no card hovered during the next Deal, whose two seconds let a raised one sink
        // back, so the next rectangles are measured at rest.
        MoveMouse(kOffBoard);
    }
}

TEST_F(CardHandUITest, NewCardsGrowFromTheSpawnPointAndFlyInOneAfterAnother) {
    const std::vector<CardPair> cards = Five();
    hand->ShowHand(cards, catalogue);
    EXPECT_EQ(cards.size(), 5u);  // the caller's list is laid out as a copy
    const glm::vec3 spawn = hand->cardsSpawnPoint->GetPosition();
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(View(k).GetTransform().GetPosition(), spawn);
        EXPECT_FLOAT_EQ(View(k).GetTransform().GetLocalScale().x, 0.5f);
        EXPECT_EQ(View(k).GetData(), cards[k]);
        EXPECT_EQ(View(k).GetTransform().GetParent(), hand->CardSlotsUI()[k].Get());
    }
    const double flight = View(0).appearanceMoveTime;
    int framesRun = 0;
    // Takes times counted from the start, which have to rise from call to call. Rounding the whole
    // time up and running just the missing frames keeps the rounding from adding up over the ten
    // calls.
    auto until = [&](double seconds) {
        const int target = static_cast<int>(std::ceil(seconds / testsupport::kStep));
        Frames(target - framesRun);
        framesRun = target;
    };
    for (int k = 0; k < 5; ++k) {
        // Card k leaves at k x 0.3 s and lands `flight` later, playing CardPlace.
        until(0.3 * k + flight - 0.03);
        EXPECT_EQ(sfx->Count(ESfxType::CardPlace), k) << k;
        until(0.3 * k + flight + 0.03);
        EXPECT_EQ(sfx->Count(ESfxType::CardPlace), k + 1) << k;
    }
    RunFor(0.1);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(glm::distance(View(k).GetTransform().GetPosition(), hand->CardSlotsUI()[k]->GetPosition()), 0.0f,
                    0.01f);
        EXPECT_FLOAT_EQ(View(k).GetTransform().GetLocalScale().x, View(k).defaultCardScale);
    }
}

TEST_F(CardHandUITest, APlayFromFiveWithoutADrawSlidesTheFourKeptCardsIntoSlotsZeroToThree) {
    Deal(Five());
    std::vector<CardUI*> kept = {&View(0), &View(1), &View(3), &View(4)};
    // A Ref and not a plain pointer, because the played view is destroyed during the test and the
    // Ref then tests false.
    engine::Ref<CardUI> played(&View(2));
    const float keptScale = kept[0]->GetTransform().GetLocalScale().x;
    BeginDrag(*played);
    EXPECT_TRUE(CardHandUI::IsDragging());
    EXPECT_EQ(CardHandUI::CardInDrag(), played.Get());
    EXPECT_TRUE(CardDragState::Dragging());
    EXPECT_EQ(CardDragState::Dragged(), played.Get());
    Drop();
    EXPECT_EQ(sfx->Count(ESfxType::CardUse), 1);
    ASSERT_EQ(rules.played.size(), 1u);
    EXPECT_EQ(rules.played[0], Pair("MONK"));
    EXPECT_FALSE(CardHandUI::IsDragging());
    EXPECT_EQ(CardHandUI::CardInDrag(), nullptr);
    // The played view has left CardsUI but lives on while it shrinks; it has to be gone 0.25 + 0.3
    // = 0.55 s after these checks.
    ASSERT_TRUE(played);
    EXPECT_TRUE(played->IsDead());
    EXPECT_FLOAT_EQ(played->canvasGroup->alpha, 1.0f);  // the shrinking view is opaque again
    ASSERT_EQ(hand->CardsUI().size(), 4u);
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(&View(j), kept[j]) << j;  // no view made, order kept
    RunFor(0.25);
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_NEAR(glm::distance(kept[j]->GetTransform().GetPosition(), hand->CardSlotsUI()[j]->GetPosition()), 0.0f,
                    0.01f)
            << j;
        EXPECT_FLOAT_EQ(kept[j]->GetTransform().GetLocalScale().x, keptScale) << j;
    }
    RunFor(0.3);
    EXPECT_FALSE(played);
}

TEST_F(CardHandUITest, APlayThatDrawsTwoPutsTheNewCardsLeftOfTheFourKeptOnes) {
    Deal(Five());
    draws = {Pair("WOLF"), Pair("DOG")};
    std::vector<CardUI*> kept = {&View(0), &View(2), &View(3), &View(4)};
    BeginDrag(View(1));
    Drop();
    ASSERT_EQ(hand->CardsUI().size(), 6u);
    // The model's list now ends with WOLF, DOG, yet they take slots 0 and 1 in that order, and
    // kept view j moves to slot j + 2.
    EXPECT_EQ(View(0).GetData(), Pair("WOLF"));
    EXPECT_EQ(View(1).GetData(), Pair("DOG"));
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(&View(j + 2), kept[j]) << j;
    EXPECT_EQ(model.size(), 6u);  // the model's hand stays the whole hand
    RunFor(1.0);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(glm::distance(View(i).GetTransform().GetPosition(), hand->CardSlotsUI()[i]->GetPosition()), 0.0f,
                    0.01f)
            << i;
}

TEST_F(CardHandUITest, TwoEqualPairsKeepTwoViews) {
    Deal({Pair("BAKER"), Pair("BAKER")});
    CardUI* first = &View(0);
    // Views are matched to pairs one to one. Were a view matched twice, the two equal cards would
    // share it and the count would fall short of 3.
    hand->ShowHand({Pair("BAKER"), Pair("BAKER"), Pair("MONK")}, catalogue);
    ASSERT_EQ(hand->CardsUI().size(), 3u);
    EXPECT_EQ(View(0).GetData(), Pair("MONK"));
    EXPECT_EQ(&View(1), first);
}

TEST_F(CardHandUITest, HoverRaisesTheCardAndItsTilesAndARefusedDropPutsTheCardBack) {
    GameBoard& board = MeadowBoard();
    Deal({Pair("BUTCHER"), Pair("FARMER")});  // the butcher is a meadow card
    CardUI& butcher = View(0);
    MoveMouse(At(butcher));
    EXPECT_EQ(hand->HighlightedCard(), &butcher);
    EXPECT_EQ(butcher.GetTransform().GetParent(), hand->cardHighlightHolder.Get());
    RunFor(0.4);
    EXPECT_FLOAT_EQ(Height(board), 1.0f);
    EXPECT_NEAR(butcher.GetTransform().GetLocalScale().x, butcher.highlightCardScale, 1e-4);

    rules.accept = false;
    BeginDrag(butcher);
    MoveMouse(At(View(1)));  // a hover report during the drag is ignored
    EXPECT_EQ(hand->HighlightedCard(), &butcher);
    EXPECT_FALSE(View(1).IsHighlighted());
    MoveMouse(kOffBoard);
    Drop();
    EXPECT_EQ(rules.tries, 1);
    EXPECT_EQ(sfx->Count(ESfxType::CardUse), 0);
    EXPECT_FALSE(CardHandUI::IsDragging());
    EXPECT_EQ(hand->HighlightedCard(), nullptr);
    // The card is under its slot again at once and slides home afterwards, so being at rest means
    // a local position of zero.
    EXPECT_EQ(butcher.GetTransform().GetParent(), hand->CardSlotsUI()[0].Get());
    RunFor(0.4);
    EXPECT_NEAR(glm::length(butcher.GetTransform().GetLocalPosition()), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(butcher.canvasGroup->alpha, 1.0f);
    EXPECT_FLOAT_EQ(Height(board), 0.0f);
}

TEST_F(CardHandUITest, HoveringAnotherCardJustAfterAPlayLogsTheLoweringOfThePlayedCard) {
    Deal(Five());
    BeginDrag(View(0));
    Drop();
    // The played view is still shrinking at 0.25 s, so the hover makes the hand lower a card it no
    // longer lists: index 4 equals the length of 4, one past the last card. Rewording either
    // message breaks this test.
    RunFor(0.25);
    MoveMouse(At(View(1)));
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "True"), 1u);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning, "Something is wrong: index 4, cardsUI length 4"), 1u);
    EXPECT_EQ(hand->HighlightedCard(), &View(1));
}

TEST_F(CardHandUITest, HidingTheHandEndsTheDragAndSlidesAwayBeforeItsCallback) {
    GameBoard& board = MeadowBoard();
    Deal({Pair("BUTCHER"), Pair("FARMER")});
    engine::Ref<CardUI> dragged(&View(0));
    BeginDrag(*dragged);
    RunFor(0.4);
    ASSERT_FLOAT_EQ(Height(board), 1.0f);
    int callbacks = 0;
    // The drag and the highlight end inside this call. The callback, the lowered tiles and the
    // emptied hand are checked once cardHandHideMoveTime is over.
    hand->HideHand([&] { ++callbacks; });
    EXPECT_FALSE(CardHandUI::IsDragging());
    EXPECT_EQ(CardHandUI::CardInDrag(), nullptr);
    EXPECT_EQ(hand->HighlightedCard(), nullptr);
    MoveMouse(kOffBoard);
    Drop();  // the card that was dragged is no longer the card in drag: no play
    EXPECT_EQ(rules.tries, 0);
    RunFor(hand->cardHandHideMoveTime / 2);
    EXPECT_EQ(callbacks, 0);
    RunFor(hand->cardHandHideMoveTime / 2 + 0.05);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FLOAT_EQ(Height(board), 0.0f);  // the tiles the dragged card had raised are lowered
    EXPECT_TRUE(hand->CardsUI().empty());
    Frames(1);
    EXPECT_FALSE(dragged);
    auto& own = dynamic_cast<engine::RectTransform&>(hand->GetTransform());
    EXPECT_FLOAT_EQ(own.anchoredPosition.y, float(hand->cardHandHideMoveDelta));
    hand->ShowHand({Pair("MONK")}, catalogue);
    EXPECT_EQ(own.anchoredPosition, glm::vec2(0.0f));
}

TEST_F(CardHandUITest, ResetCancelsThePendingSlideAndEndsADrag) {
    Deal(Five());
    BeginDrag(View(0));
    int callbacks = 0;
    hand->HideHand([&] { ++callbacks; });
    // Reset drops the callback along with the slide; the wait runs 0.2 s past the slide's end to
    // show that it does not come late.
    hand->Reset();
    EXPECT_TRUE(hand->CardsUI().empty());
    RunFor(hand->cardHandHideMoveTime + 0.2);
    EXPECT_EQ(callbacks, 0);
    Deal(Five());
    BeginDrag(View(2));
    hand->Reset();
    EXPECT_FALSE(CardHandUI::IsDragging());
    EXPECT_EQ(CardHandUI::CardInDrag(), nullptr);
    Drop();
    EXPECT_EQ(rules.tries, 0);
}

TEST_F(CardHandUITest, OnlyTheCardThatStartedTheDragIsPlayed) {
    Deal(Five());
    BeginDrag(View(0));
    // A second pointer drags another card that cannot be paid for: its drag never starts, its drop is refused.
    rules.affordable = false;
    const glm::vec2 other = At(View(3));
    engine::Input::BeginTouch(3, other);
    Frames(1);
    engine::Input::MoveTouch(3, other + glm::vec2(0, 150));
    Frames(1);
    engine::Input::EndTouch(3);
    Frames(1);
    // No try is counted, so a card that cannot be paid for is turned down before the rules are
    // asked to play it. The first drag has to survive the release of the second pointer.
    EXPECT_EQ(rules.tries, 0);
    EXPECT_TRUE(CardHandUI::IsDragging());
    EXPECT_EQ(CardHandUI::CardInDrag(), hand->CardsUI()[0].Get());
    rules.affordable = true;
    Drop();
    ASSERT_EQ(rules.played.size(), 1u);
    EXPECT_EQ(rules.played[0], Pair("BAKER"));
}

}  // namespace
