/*
 * Keeps a reused pool of card views in step with the run's collection and lays them out as a
 * centred grid. Init, Toggle and Show go through RefreshCards, which sizes the pool, fills the
 * views and then calls LayoutCards, so the grid is computed from the current cards. Init has to
 * come first, because a refresh without a run only logs an error.
 */
#include "game/InventoryUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "game/CardLookups.h"
#include "game/CardUI.h"
#include "game/TooltipDisplayUI.h"
#include "model/HelperTools.h"
#include "model/PlayData.h"

void InventoryUI::Init(PlayData* value) {
    playData = value;
    RefreshCards();
}

void InventoryUI::Toggle() {
    const bool open = GetGameObject().ActiveSelf();
    if (!open) RefreshCards();
    GetGameObject().SetActive(!open);
}

void InventoryUI::Show() {
    RefreshCards();
    GetGameObject().SetActive(true);
}

void InventoryUI::Hide() { GetGameObject().SetActive(false); }

void InventoryUI::RefreshCards() {
    if (!playData) {
        engine::Log::Error("InventoryUI: refreshed before Init gave it the run");
        return;
    }
    const std::vector<CardPair>& cards = playData->inventoryCards;
    const int n = static_cast<int>(cards.size());
    HelperTools::NormalizePool(cardsUI, cardPrefab, cardsHolder.Get(), n);
    DataManager* catalogue = cardlookups::Catalogue();
    // Bounded by the pool as well, in case it holds fewer than n views.
    for (int i = 0; i < n && i < static_cast<int>(cardsUI.size()); ++i)
        cardsUI[size_t(i)]->Init(cards[size_t(i)], catalogue, nullptr, nullptr, nullptr, customTooltip.Get());
    LayoutCards();
}

void InventoryUI::LayoutCards() {
    engine::RectTransform* holder = cardsHolder.Get();
    std::vector<engine::RectTransform*> views;
    // Inactive views are left out, so spare pool entries take up no cell.
    for (auto& view : cardsUI)
        if (view && view->GetGameObject().ActiveSelf())
            if (auto* rect = dynamic_cast<engine::RectTransform*>(&view->GetTransform())) views.push_back(rect);
    if (!holder || views.empty()) return;

    // The largest scale at which every card fits the holder, over every number of columns.
    const glm::vec2 area = holder->Size();
    // The first view's size stands for all, so the cards are expected to be equally large.
    const glm::vec2 card = views.front()->sizeDelta;
    const int n = static_cast<int>(views.size());
    int columns = 1;
    float scale = 0.0f;
    for (int c = 1; c <= n; ++c) {
        // Rounds up: 7 cards in 3 columns need (7 + 2) / 3 = 3 rows.
        const int r = (n + c - 1) / c;
        // Gaps are not scaled, so they come off the area first. With a width of 1000, 4 columns,
        // gaps of 12 and cards 200 wide, this is (1000 - 36) / 800 = 1.205, which a maxCardScale
        // of 0.6 then caps.
        const float sx = (area.x - float(c - 1) * cardSpacing.x) / (float(c) * card.x);
        const float sy = (area.y - float(r - 1) * cardSpacing.y) / (float(r) * card.y);
        const float s = std::min({sx, sy, maxCardScale});
        // Strictly greater, so among equal scales, as when several reach the cap, the fewest
        // columns win.
        if (s > scale) {
            scale = s;
            columns = c;
        }
    }
    // When the gaps alone fill the holder, no scale is positive; the cards then stand in one
    // column at the cap.
    if (scale <= 0.0f) scale = maxCardScale;
    const int rows = (n + columns - 1) / columns;
    const glm::vec2 cell = card * scale;
    const float width = float(columns) * cell.x + float(columns - 1) * cardSpacing.x;
    const float height = float(rows) * cell.y + float(rows - 1) * cardSpacing.y;
    for (int i = 0; i < n; ++i) {
        engine::RectTransform& rect = *views[size_t(i)];
        const int column = i % columns, row = i / columns;
        rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
        // Measured from the holder's centre, with row 0 at the top. Three columns of 120 with gaps
        // of 12 are 384 wide and sit at -132, 0 and 132.
        rect.anchoredPosition = {-width / 2 + cell.x / 2 + float(column) * (cell.x + cardSpacing.x),
                                 height / 2 - cell.y / 2 - float(row) * (cell.y + cardSpacing.y)};
        rect.SetLocalScale(glm::vec3(scale));
    }
}
