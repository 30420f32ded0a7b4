// Every tooltip of the game scene lies whole on the 1280 x 720 screen where the player sees it: the five resource
// displays', the board's over a tile of each row and column of the largest authored board, the hand cards' for
// small and large hands, the deck view's and the pick popup's. A short text takes a small panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/RectTransform.h"
#include "engine/reflect/Assets.h"
#include "game/CardHandUI.h"
#include "game/CardLookups.h"
#include "game/CardPickPopup.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/DemoGameManager.h"
#include "game/GameScreenUI.h"
#include "game/InventoryUI.h"
#include "game/StatDisplayUI.h"
#include "game/TooltipAreaUI.h"
#include "game/TooltipDisplayUI.h"
#include "game/UIManager.h"
#include "model/BattleInfo.h"
#include "model/GameBoard.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"
#include "tests/game/support/GameScene.h"

namespace {

// Hovers everything in the game scene that has a tooltip and measures the panel's world corners
// against the screen's bounds. The first test walks through the resource displays, the board's
// tiles and the hand cards of a started battle. The second goes through the deck view and the pick
// popup, each of which uses one panel for all its cards. The mouse has to move before each
// measurement, because ExpectOnScreen demands a panel that is already active.
class TooltipsOnScreenTest : public gametest::GameScene {
protected:
    // Fails unless the panel is shown and its four corners lie on the screen.
    void ExpectOnScreen(TooltipDisplayUI* panel, const std::string& what) {
        // The assertion leaves only this helper: a missing tooltip is recorded and the caller goes
        // on to its next target. It also guards the dereference below.
        ASSERT_TRUE(panel && panel->GetGameObject().ActiveInHierarchy()) << what << ": no tooltip shown";
        const auto corners = dynamic_cast<engine::RectTransform&>(panel->GetTransform()).GetWorldCorners();
        for (const glm::vec3& c : corners) {
            // The slack of 0.01 absorbs float rounding: a corner at x = 1280.005 passes, one at
            // 1280.02 fails.
            EXPECT_TRUE(c.x >= -0.01f && c.x <= 1280.01f && c.y >= -0.01f && c.y <= 720.01f)
                << what << ": a corner of its tooltip lies at (" << c.x << ", " << c.y << ")";
        }
    }
    static TooltipDisplayUI* FaceTooltip(CardUI& card) {
        return card.ActiveCardSide()->tooltipArea->TooltipDisplay();
    }
    // Shows the first n cards of the collection, so n must not exceed its size, or the iterator
    // range would run past the end.
    void ShowHand(size_t n) {
        CardHandUI& hand = *Hub().cardHandUI;
        hand.Reset();
        const auto& collection = Run().inventoryCards;
        hand.ShowHand(std::vector<CardPair>(collection.begin(), collection.begin() + long(n)), cardlookups::Catalogue());
        RunFor(0.5);
    }
    // Compares boards by their number of tiles. The comparison is strict, so among equals the
    // first one met stays: a 6 x 5 board replaces a 5 x 5 one, but a later 5 x 6 does not replace
    // it.
    std::shared_ptr<BattleInfo> LargestBoard() {
        std::shared_ptr<BattleInfo> largest;
        for (auto& entry : std::filesystem::directory_iterator(std::string(TILECARDS_CONTENT_DIR) + "/battles")) {
            auto battle = engine::Assets::Load<BattleInfo>("battles/" + entry.path().stem().string());
            if (battle && (!largest || battle->boardDimension.x * battle->boardDimension.y >
                                           largest->boardDimension.x * largest->boardDimension.y))
                largest = battle;
        }
        return largest;
    }
};

TEST_F(TooltipsOnScreenTest, DisplaysTilesAndHandCardsShowTheirTooltipsWholeOnTheScreen) {
    LoadGame();
    SkipIntro();
    StartCurrentBattle();
    Hub().cardHandUI->delayBetweenCardsAppearance = 0.0f;

    GameScreenUI& screen = *Hub().gameScreenUI;
    for (StatDisplayUI* display : {screen.foodDisplay.Get(), screen.goldDisplay.Get(), screen.armyDisplay.Get(),
                                   screen.crownHealthDisplay.Get(), screen.crownPowerDisplay.Get()}) {
        MoveTo(ScreenPointOf(display->GetGameObject()));
        ExpectOnScreen(display->GetComponent<TooltipAreaUI>()->TooltipDisplay(), display->GetName());
    }

    Board().Reset();
    Board().SpawnLevel(*LargestBoard());
    RunFor(1.0);
    const glm::ivec2 size = Board().Size();
    // One panel serves all tiles, so the pointer is taken once and the panel is measured again
    // after each move.
    TooltipDisplayUI* boardTooltip = Manager().tooltip.Get();
    // Walks both diagonals and wraps on the shorter side, which meets each row and column without
    // visiting every tile. On a 5 x 3 board, i = 3 gives (3, 0) and (1, 0), and i = 4 gives (4, 1)
    // and (0, 1).
    for (int i = 0; i < std::max(size.x, size.y); ++i)
        for (glm::ivec2 at : {glm::ivec2(i % size.x, i % size.y), glm::ivec2(size.x - 1 - i % size.x, i % size.y)}) {
            TileDisplay& tile = *Board().TileAt(at);
            MoveTo(ScreenPointOf(tile), 3);
            const std::string what = "tile (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
            ExpectOnScreen(boardTooltip, what);
            // One word and its icon: a small panel that leaves the top bar free.
            const glm::vec2 panel = dynamic_cast<engine::RectTransform&>(boardTooltip->GetTransform()).Size();
            EXPECT_LT(panel.x, 250.0f) << what;
            EXPECT_LT(panel.y, 70.0f) << what;
        }

    for (size_t n : {5u, 10u}) {
        ShowHand(n);
        for (CardUI* card : HandCards()) {
            GrabPoint(*card);
            ExpectOnScreen(FaceTooltip(*card), std::to_string(n) + " cards, " + card->ToString());
        }
    }
}

TEST_F(TooltipsOnScreenTest, DeckAndPickCardsShowTheirSharedTooltipWholeOnTheScreen) {
    LoadGame();
    SkipIntro();
    Click("Canvas/Deck/Deck Button");
    InventoryUI& deck = *Hub().inventoryUI;
    ASSERT_TRUE(deck.GetGameObject().ActiveInHierarchy());
    for (auto& view : deck.CardsUI()) {
        if (!view->GetGameObject().ActiveInHierarchy()) continue;
        MoveTo(ScreenPointOf(view->GetGameObject()));
        ExpectOnScreen(deck.customTooltip.Get(), "deck card " + view->ToString());
    }
    // The deck's panel lies above the pick popup; left open, it could take the hover meant for the
    // pick cards.
    deck.Hide();

    CardPickPopup& pick = *Hub().cardPickPopup;
    const auto& collection = Run().inventoryCards;
    // Index 9 needs a collection of at least ten cards. The callback is empty because this test
    // only hovers and never picks.
    pick.Show({collection[0], collection[5], collection[9]}, 0, 3, [](CardPair) {});
    Frames(2);
    for (auto& view : pick.cardUIs) {
        MoveTo(ScreenPointOf(view->GetGameObject()));
        ExpectOnScreen(pick.tooltipDisplay.Get(), "pick card " + view->ToString());
    }
}

}  // namespace
