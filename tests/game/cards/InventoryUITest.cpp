/*
 * These tests drive the view of the player's collected cards through synthetic mouse input and
 * direct calls to Show. Each test starts from a newly built PlayData handed to the view through
 * Init, changes inventoryCards on it, and then checks what the view displays. A change to the
 * collection reaches the screen only when the view is shown again, so the tests pair every edit
 * they check with a reopening or a call to Show. Views are pooled, so the tests tell the pool's
 * size from the number of active views.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/Assets.h"
#include "game/CardSideUI.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/TooltipAreaUI.h"
#include "game/TooltipDisplayUI.h"
#include "game/InventoryUI.h"
#include "model/GameInfo.h"
#include "model/PlayData.h"
#include "tests/game/cards/CardScene.h"

namespace {

class InventoryUITest : public cardtest::CardScene {
protected:
    void SetUp() override {
        CardScene::SetUp();
        gameInfo = engine::Assets::Load<GameInfo>("model/GameInfo");
        ASSERT_TRUE(gameInfo);
        run = std::make_unique<PlayData>(*gameInfo, [](bool) {});
        deck = &Make("Deck");
        view = deck->GetComponentInChildren<InventoryUI>(true);
        ASSERT_TRUE(view);
        // The view gets a plain pointer, so run has to stay alive for as long as the view may read
        // it.
        view->Init(run.get());
    }
    void TearDown() override {
        // The run goes before the scene and before gameInfo, which it was built from by reference.
        run.reset();
        CardScene::TearDown();
    }
    bool Open() const { return view->GetGameObject().ActiveSelf(); }
    // Spare pool entries are inactive and so not counted. ActiveSelf ignores the parents, which is
    // why the count stays at 14 while the whole view is closed.
    int ActiveViews() const {
        int n = 0;
        for (auto& card : view->CardsUI()) n += card->GetGameObject().ActiveSelf();
        return n;
    }
    void ClickButton(const std::string& path) { Click(CenterOf(*deck->GetTransform().Find(path))); }
    // Every active view lies inside the holder's rectangle.
    void ExpectAllInside() {
        // Corner 0 is the lower left and corner 2 the upper right. The half unit of slack absorbs
        // rounding in the layout.
        auto holder = view->cardsHolder->GetWorldCorners();
        for (auto& card : view->CardsUI()) {
            if (!card->GetGameObject().ActiveSelf()) continue;
            auto c = dynamic_cast<engine::RectTransform&>(card->GetTransform()).GetWorldCorners();
            EXPECT_GE(c[0].x, holder[0].x - 0.5f);
            EXPECT_GE(c[0].y, holder[0].y - 0.5f);
            EXPECT_LE(c[2].x, holder[2].x + 0.5f);
            EXPECT_LE(c[2].y, holder[2].y + 0.5f);
        }
    }

    std::shared_ptr<GameInfo> gameInfo;
    std::unique_ptr<PlayData> run;
    engine::GameObject* deck = nullptr;
    InventoryUI* view = nullptr;
};

TEST_F(InventoryUITest, TheButtonTogglesTheViewWhichShowsTheCollectionInOrderWhenItOpens) {
    ASSERT_EQ(run->inventoryCards.size(), 14u);
    EXPECT_FALSE(Open());
    ClickButton("Deck Button");
    ASSERT_TRUE(Open());
    ASSERT_EQ(ActiveViews(), 14);
    for (size_t i = 0; i < 14; ++i) EXPECT_EQ(view->CardsUI()[i]->GetData(), run->inventoryCards[i]) << i;
    ExpectAllInside();

    // A card picked while the view is open shows from its next opening on.
    run->inventoryCards.push_back(Pair("BAKER"));
    ClickButton("Deck Button");
    EXPECT_FALSE(Open());
    EXPECT_EQ(ActiveViews(), 14);
    ClickButton("Deck Button");
    EXPECT_EQ(ActiveViews(), 15);
    EXPECT_EQ(view->CardsUI()[14]->GetData(), Pair("BAKER"));

    run->inventoryCards.push_back(Pair("FARMER"));
    view->Show();  // on an open view: refreshes, stays open
    EXPECT_TRUE(Open());
    EXPECT_EQ(ActiveViews(), 16);
    ClickButton("Deck View/Panel/Close");
    EXPECT_FALSE(Open());
}

TEST_F(InventoryUITest, ThePoolGrowsAndShrinksWithTheCollectionAndEveryCardStillFits) {
    // Cutting 14 cards to 10 leaves four pooled views inactive and destroys none.
    run->inventoryCards.resize(10);
    view->Show();
    ASSERT_EQ(view->CardsUI().size(), 14u);
    EXPECT_EQ(ActiveViews(), 10);
    // Ten cards plus twenty make 30. The last one has i = 19, which is odd, so index 29 must show
    // BAKER.
    for (int i = 0; i < 20; ++i) run->inventoryCards.push_back(Pair(i % 2 ? "BAKER" : "MONK"));
    view->Show();
    EXPECT_EQ(view->CardsUI().size(), 30u);
    EXPECT_EQ(ActiveViews(), 30);
    EXPECT_EQ(view->CardsUI()[29]->GetData(), Pair("BAKER"));
    ExpectAllInside();
    run->inventoryCards.clear();
    view->Show();
    EXPECT_EQ(ActiveViews(), 0);
}

TEST_F(InventoryUITest, ItsCardsNeitherRiseNorMoveButFlipAndShowThePanelsTooltip) {
    view->Show();
    CardUI& card = *view->CardsUI()[0];
    const glm::vec2 at = CenterOf(card.GetTransform());
    const glm::vec3 home = card.GetTransform().GetPosition();
    MoveMouse(at);
    EXPECT_FALSE(card.IsHighlighted());
    TooltipDisplayUI* shared = view->customTooltip.Get();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->GetGameObject().ActiveSelf());
    EXPECT_EQ(card.cardSideA->tooltipArea->TooltipDisplay(), shared);
    MouseDrag(at, at + glm::vec2(120, 0));
    EXPECT_EQ(card.GetTransform().GetPosition(), home);
    // The drag left the pointer 120 units to the right, so it returns to the card before the wheel
    // turns.
    MoveMouse(at);
    Wheel(1);
    EXPECT_TRUE(card.IsSideB());
}

}  // namespace
