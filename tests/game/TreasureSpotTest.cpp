// Treasure spots of the real game scene, played by clicks: the picks a spot grants, the count in the popup's
// title, the entry that supplies each offer, declined offers, and the road moving on once the spot is spent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/CardPickPopup.h"
#include "game/CardUI.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/InventoryUI.h"
#include "game/MapSpotUI.h"
#include "game/UIManager.h"
#include "model/CardReward.h"
#include "model/PlayData.h"
#include "tests/game/support/GameScene.h"

namespace {

// Plays treasure spots by rewriting the reward of the map's first spot and clicking through the
// offers that follow. OpenWithFirstSpot loads the scene and plants the entries, which must happen
// before the spot's button is clicked. Each Take or TakeNone then uses up one pick, and the last
// one closes the popup and moves the mission index from 0 to 1. Entries are tied to one terrain,
// so the cards offered can be matched to the entry that supplied them. Tests that replay several
// cases rebuild the fixture between them.
CardReward Entry(int amount, ETerrainType terrain) {
    CardReward entry;
    entry.amountOfCards = amount;
    entry.anyCard = false;
    entry.terrainTypes = {terrain};
    return entry;
}

// One matching face is enough, and an absent face never matches. A pair with a Church and a Lake
// face fits both terrains, so a match shows that the entry could supply the pair, not that no
// other could.
bool Fits(const CardPair& pair, ETerrainType terrain) {
    return (pair.value1 && pair.value1->terrain == terrain) || (pair.value2 && pair.value2->terrain == terrain);
}

class TreasureSpotTest : public gametest::GameScene {
protected:
    // The game scene at the map after the intro, its first spot made a treasure spot of these entries.
    void OpenWithFirstSpot(std::vector<CardReward> entries) {
        LoadGame();
        SkipIntro();
        // Stops on any earlier failure, fatal or not, before a spot is touched. The return leaves
        // only this method, which is why callers check HasFatalFailure() themselves.
        ASSERT_FALSE(HasFailure());
        MapSpotUI& spot = FirstSpot();  // the map builds its spots when first shown
        spot.spotType = ESpotType::Treasure;
        spot.reward = std::move(entries);
    }
    MapSpotUI& FirstSpot() { return *Hub().gameMapUI->mapSpots.at(0); }
    CardPickPopup& Popup() { return *Hub().cardPickPopup; }
    bool PopupShown() { return Popup().GetGameObject().ActiveInHierarchy(); }
    // Returns copies in view order, leaving out hidden views. While all three views are shown, an
    // index here is also the index for Take: Offer().at(1) is the pair that Take(1) picks.
    std::vector<CardPair> Offer() {
        std::vector<CardPair> pairs;
        for (auto& view : Popup().cardUIs)
            if (view && view->GetGameObject().ActiveInHierarchy()) pairs.push_back(view->GetData());
        return pairs;
    }
    void Take(size_t view) {
        Click(Popup().takeButtons.at(view)->GetGameObject());
        RunFor(0.1);
    }
    void TakeNone() {
        engine::Transform* button = Popup().GetTransform().Find("Take None");
        ASSERT_NE(button, nullptr);
        Click(button->GetGameObject());
        RunFor(0.1);
    }
    // Asks for the first spot's own active flag to be off, so a map that is merely hidden does not
    // pass for a spent spot. The map itself must be back on the screen as well.
    bool SecondSpotIsCurrent() {
        auto& spots = Hub().gameMapUI->mapSpots;
        return !spots[0]->GetGameObject().ActiveSelf() && spots[1]->button->IsInteractable() &&
               Hub().gameMapUI->GetGameObject().ActiveInHierarchy();
    }
};

TEST_F(TreasureSpotTest, EachPickIsCountedInTheTitleAndOffersFromTheFirstEntryLeft) {
    struct Case {
        const char* name;
        std::vector<CardReward> entries;
        std::vector<std::string> titles;     // one per offer
        std::vector<ETerrainType> supplier;  // the terrain of the entry each offer comes from
    };
    // The number of titles sets how many picks are made. In the first case the total is 2 + 1 = 3,
    // and Church supplies two offers before Lake supplies the third. In the second the total is 3
    // - 1 = 2, yet the Lake entry still makes three offers, so the last title reads [2/2].
    const Case cases[] = {
        {"entries 2 and 1", {Entry(2, ETerrainType::Church), Entry(1, ETerrainType::Lake)},
         {"Pick a card [0/3]", "Pick a card [1/3]", "Pick a card [2/3]"},
         {ETerrainType::Church, ETerrainType::Church, ETerrainType::Lake}},
        // A negative amount counts into the total unchanged and is never offered.
        {"entries 3 and -1", {Entry(3, ETerrainType::Lake), Entry(-1, ETerrainType::Church)},
         {"Pick a card [0/2]", "Pick a card [1/2]", "Pick a card [2/2]"},
         {ETerrainType::Lake, ETerrainType::Lake, ETerrainType::Lake}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithFirstSpot(c.entries);
        // A fatal failure inside the helper does not end the test by itself, and the clicks below
        // need the prepared spot.
        if (HasFatalFailure()) return;
        Click(FirstSpot().button->GetGameObject());
        RunFor(0.1);
        for (size_t pick = 0; pick < c.titles.size(); ++pick) {
            SCOPED_TRACE("offer " + std::to_string(pick));
            ASSERT_TRUE(PopupShown());
            EXPECT_EQ(Popup().title->text, c.titles[pick]);
            const std::vector<CardPair> offer = Offer();
            ASSERT_EQ(offer.size(), 3u);
            for (const CardPair& pair : offer) EXPECT_TRUE(Fits(pair, c.supplier[pick]));
            EXPECT_EQ(Run().currentMissionIndex, 0);  // the map stays at the spot until it is spent
            // Picks 0, 1 and 2 use views 0, 1 and 2, so each take button is tried once per case.
            Take(pick % 3);
        }
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(Run().currentMissionIndex, 1);
        EXPECT_TRUE(SecondSpotIsCurrent());
        EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << Errors();
        // The spot is spent now, so the next case needs a new scene. SetUp also runs after the
        // last case, which leaves a live fixture for the framework's own closing TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(TreasureSpotTest, TakenCardsJoinTheCollectionInOrderAndDeclinedOnesAddNothing) {
    OpenWithFirstSpot({Entry(2, ETerrainType::Church), Entry(1, ETerrainType::Lake)});
    ASSERT_FALSE(HasFatalFailure());
    // A copy, not a reference: the picks below add to the collection itself.
    const std::vector<CardPair> before = Run().inventoryCards;
    Click(FirstSpot().button->GetGameObject());
    RunFor(0.1);

    // Read before the click, since the views show the next offer afterwards.
    const CardPair first = Offer().at(1);
    Take(1);
    ASSERT_TRUE(PopupShown());
    TakeNone();
    ASSERT_TRUE(PopupShown());
    // One card taken and one declined make two picks, so declining counts in the title although it
    // adds no card.
    EXPECT_EQ(Popup().title->text, "Pick a card [2/3]");
    const CardPair third = Offer().at(0);
    Take(0);

    std::vector<CardPair> expected = before;
    expected.push_back(first);
    expected.push_back(third);
    // Comparing whole vectors checks the order too: the old cards first, then the first and third
    // picks, with nothing in between for the declined one.
    EXPECT_EQ(Run().inventoryCards, expected);
    EXPECT_EQ(Run().currentMissionIndex, 1);
}

TEST_F(TreasureSpotTest, TheDeckOpensAboveAnOfferAndShowsACardPickedMeanwhileFromItsNextOpening) {
    OpenWithFirstSpot({Entry(2, ETerrainType::Forest)});
    ASSERT_FALSE(HasFatalFailure());
    const size_t before = Run().inventoryCards.size();
    InventoryUI& deck = *Hub().inventoryUI;
    // Counts views by their own flag, so the result does not depend on whether the panel around
    // them is open.
    auto shown = [&] {
        size_t active = 0;
        for (auto& view : deck.CardsUI())
            if (view && view->GetGameObject().ActiveSelf()) ++active;
        return active;
    };
    engine::GameObject& deckButton = Find("Canvas/Deck/Deck Button");
    engine::GameObject& close = Find("Canvas/Deck/Deck View/Panel/Close");
    Click(FirstSpot().button->GetGameObject());
    RunFor(0.1);
    ASSERT_TRUE(PopupShown());

    Click(deckButton);
    ASSERT_TRUE(deck.GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(engine::EventSystem::RaycastTop(ScreenPointOf(close)), &close);  // the panel lies above the offer
    // A card picked while the panel is open is not shown yet.
    const CardPair first = Offer().at(0);
    // Called directly because the open deck lies over the popup, where a mouse click would not
    // reach the offer.
    Popup().OnCardSelected(Popup().cardUIs[0].Get());
    EXPECT_EQ(Run().inventoryCards.size(), before + 1);
    EXPECT_EQ(shown(), before);
    Click(close);
    EXPECT_FALSE(deck.GetGameObject().ActiveInHierarchy());
    Click(deckButton);
    ASSERT_EQ(shown(), before + 1);
    // Earlier cards keep their places, so the new one sits at the old count: with 20 cards before,
    // it is in view 20.
    EXPECT_EQ(deck.CardsUI()[before]->GetData(), first);
    // The same button closes the panel it opened, which uncovers the offer for the click below.
    Click(deckButton);

    // With the panel closed, the offer takes clicks again, and the deck shows the card taken.
    ASSERT_TRUE(PopupShown());
    const CardPair second = Offer().at(2);
    // This is the second pick of an entry of 2, so no offer follows and the popup closes.
    Take(2);
    EXPECT_FALSE(PopupShown());
    Click(deckButton);
    ASSERT_EQ(shown(), before + 2);
    EXPECT_EQ(deck.CardsUI()[before + 1]->GetData(), second);
}

TEST_F(TreasureSpotTest, ASpotThatGrantsNothingOpensNoPopupAndMovesTheRoadOn) {
    // An empty list and a single entry of 0 both come to a total of no picks.
    const std::vector<std::vector<CardReward>> nothing = {{}, {Entry(0, ETerrainType::Lake)}};
    for (const auto& entries : nothing) {
        SCOPED_TRACE(entries.empty() ? "no entries" : "an entry of 0");
        OpenWithFirstSpot(entries);
        ASSERT_FALSE(HasFatalFailure());
        const size_t cards = Run().inventoryCards.size();
        Click(FirstSpot().button->GetGameObject());
        // No extra time is run after the click: the road must have moved on by the time Click
        // returns.
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(Run().currentMissionIndex, 1);
        EXPECT_TRUE(SecondSpotIsCurrent());
        EXPECT_EQ(Run().inventoryCards.size(), cards);
        TearDown();
        SetUp();
    }
}

}  // namespace
