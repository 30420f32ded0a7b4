/*
 * Builds and runs the grid of terrain tiles for a battle. SpawnLevel clears a standing board, gets
 * a terrain grid from BoardLayout and spawns a tile under the holder for each cell; Terraform uses
 * the same spawning for a single cell. The grid holds references that can be empty, for instance
 * after a failed spawn, and walks over the board skip such cells. Reset removes the tiles by
 * destroying their common parent and then empties the grid.
 */
#include "model/GameBoard.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "model/BattleInfo.h"
#include "model/CardInfo.h"
#include "model/SfxSink.h"
#include "model/TileDisplay.h"
#include "model/TileInputController.h"

void GameBoard::Awake() {
    if (!GetComponent<TileInputController>()) GetGameObject().AddComponent<TileInputController>();
}

template <class F>
void GameBoard::ForEachTile(F&& f) const {
    for (int x = 0; x < tileMap.SizeX(); ++x)
        for (int y = 0; y < tileMap.SizeY(); ++y)
            if (TileDisplay* tile = tileMap.At(x, y).Get()) f(*tile);
}

void GameBoard::SpawnLevel(const BattleInfo& battleInfo) {
    // Reset replaces the holder, so it must run before new tiles are spawned under it; with an
    // empty grid the present holder is kept.
    if (!tileMap.Empty()) Reset();
    TerrainGrid level = BoardLayout::GenerateLevel(battleInfo);
    tileMap = Grid2<engine::Ref<TileDisplay>>(level.SizeX(), level.SizeY());
    for (int x = 0; x < level.SizeX(); ++x)
        for (int y = 0; y < level.SizeY(); ++y) SpawnTile({x, y}, level.At(x, y), appearanceType);
    if (engine::Transform* h = holder.Get()) {
        float rows = static_cast<float>(level.SizeY() - 1);
        // Shifts the holder so that the last row lies at z 0 of its parent, if the holder is not
        // turned or scaled: 5 rows with depth 1 and gap 0.5 give -1.5 * 4 = -6.
        h->SetLocalPosition({0.0f, 0.0f, -(spacesBetweenTiles.y + tileDimension.y) * rows});
    }
}

void GameBoard::SpawnTile(glm::ivec2 location, ETerrainType terrainType, engine::Ease easeType) {
    engine::Transform* parent = holder.Get();
    if (!parent) {
        engine::Log::Error(engine::Format("GameBoard {0}: no holder for the tiles", GetName()));
        return;
    }
    const engine::TemplateRef* prefab = tilePrefabs.At(terrainType);
    if (!prefab || !*prefab) {
        engine::Log::Error(engine::Format("GameBoard {0}: no tile template for {1}", GetName(), EnumName(terrainType)));
        return;
    }
    engine::GameObject* copy = engine::Instantiate(*prefab, parent);
    if (!copy) return;
    TileDisplay* tile = copy->GetComponent<TileDisplay>();
    if (!tile) {
        engine::Log::Error(engine::Format("GameBoard {0}: the tile template for {1} has no TileDisplay", GetName(),
                                          EnumName(terrainType)));
        engine::Destroy(copy);
        return;
    }
    engine::Transform& t = copy->GetTransform();
    t.SetLocalPosition({(tileDimension.x + spacesBetweenTiles.x) * static_cast<float>(location.x), appearanceYOffset,
                        (tileDimension.y + spacesBetweenTiles.y) * static_cast<float>(location.y)});
    // The random delay staggers the tiles: with the default duration of 0.5, a rise ends 0.5 to
    // 0.7 after the spawn.
    const float delay = engine::Random::Range(0.0f, 0.2f);
    engine::Tweens::LocalMoveY(t, 0.0f, appearanceDuration).SetEase(easeType).SetDelay(delay);
    t.SetLocalRotation(engine::YawRotation(static_cast<float>(engine::Random::Range(0, 4) * 90)));
    // Entered in the grid before Init, so TileAt already finds the tile while Init runs. An
    // earlier tile in this cell loses its entry but is not destroyed here.
    tileMap[location] = tile;
    tile->Init(location);
}

TileDisplay* GameBoard::TileAt(glm::ivec2 location) const {
    // Grid2 checks positions only by assert, so outside ones must be stopped here.
    if (!BoardLayout::IsInDimension(location, tileMap.Size())) return nullptr;
    return tileMap[location].Get();
}

std::vector<TileDisplay*> GameBoard::GetNeighbors(const TileDisplay& tile) const {
    std::vector<TileDisplay*> neighbors;
    for (glm::ivec2 p : BoardLayout::GetCrossTiles(tile.Location(), tileMap.Size()))
        if (TileDisplay* near = tileMap[p].Get()) neighbors.push_back(near);
    return neighbors;
}

void GameBoard::HighlightTiles(CardInfo& cardInfo) {
    ForEachTile([&](TileDisplay& tile) {
        if (!tile.Fits(cardInfo)) return;
        std::optional<std::string> caption;
        // Three outcomes reach the tile: no caption for ResetCooldown, an empty one when there is
        // no gain, or the gain itself. With productionNum 2 and a computed production of 5, the
        // caption is a green +3.
        if (cardInfo.specialAction != ESpecialAction::ResetCooldown) {
            caption = std::string();
            if (cardInfo.HasProduction()) {
                int32_t extra = cardInfo.GetProduction(*this, tile) - cardInfo.productionNum;
                if (extra > 0) caption = engine::Format("<color=green>+{0}</color>", extra);
            }
        }
        tile.ToggleHighlight(true, caption);
    });
}

void GameBoard::HighlightTiles(ETerrainType type, bool shouldBeLocked) {
    ForEachTile([&](TileDisplay& tile) {
        if (tile.TerrainType() == type && tile.IsLocked() == shouldBeLocked) tile.ToggleHighlight(true, std::nullopt);
    });
}

void GameBoard::CancelHighlightTiles() {
    ForEachTile([](TileDisplay& tile) { tile.ToggleHighlight(false, std::nullopt); });
}

void GameBoard::OnNewTurn() {
    ForEachTile([](TileDisplay& tile) { tile.OnNewTurn(); });
}

void GameBoard::Terraform(TileDisplay& tile, ETerrainType transformIntoTerrain) {
    SfxSink::Play(ESfxType::Terraform, 0.0f);
    // A successful spawn takes over the grid cell first, so walks over the board no longer reach
    // the old tile when Kill runs.
    SpawnTile(tile.Location(), transformIntoTerrain, engine::Ease::OutExpo);
    tile.Kill();
}

void GameBoard::Reset() {
    engine::Transform* old = holder.Get();
    engine::GameObject* fresh = engine::GameObject::Create("holder");
    fresh->GetTransform().SetParent(&GetTransform(), true);
    if (old) {
        // The place is copied before the old holder is destroyed; its scale is not carried over.
        fresh->GetTransform().SetPosition(old->GetPosition());
        fresh->GetTransform().SetRotation(old->GetRotation());
        engine::Destroy(&old->GetGameObject());
    }
    holder = &fresh->GetTransform();
    // The removed tiles must not be reachable through the grid.
    tileMap = Grid2<engine::Ref<TileDisplay>>();
}
