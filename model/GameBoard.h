#pragma once
// The battle board: generates a random terrain grid from the battle's settings, spawns one tile per cell so
// that the tiles rise into place, answers which tiles neighbour a tile, raises the tiles a hovered card may be
// played on, counts down cooldowns each turn, turns a tile into another terrain, and removes every tile.
// Grid cell (x, y) lies along the board's local x and z axes.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Template.h"
#include "model/BoardLayout.h"
#include "model/EnumTable.h"
#include "model/Grid2.h"
#include "engine/tween/Ease.h"

class BattleInfo;
class CardInfo;
class TileDisplay;

class GameBoard : public engine::Component {
public:
    const char* TypeName() const override { return "GameBoard"; }

    // Generates the battle's grid and spawns its tiles; a board still standing is removed first.
    void SpawnLevel(const BattleInfo& battleInfo);
    // The tiles sharing an edge with `tile`, in the order (x, y+1), (x, y-1), (x+1, y), (x-1, y).
    std::vector<TileDisplay*> GetNeighbors(const TileDisplay& tile) const;
    // Raises the tiles the face fits, each with the extra production its neighbours would add as caption.
    void HighlightTiles(CardInfo& cardInfo);
    void HighlightTiles(ETerrainType type, bool shouldBeLocked);
    void CancelHighlightTiles();
    void OnNewTurn();
    // Replaces the tile by a new tile of the terrain; the old one shrinks away.
    void Terraform(TileDisplay& tile, ETerrainType transformIntoTerrain);
    // Removes every tile (the holder is replaced by a fresh one in the same place).
    void Reset();

    // The tile at a grid position, or none (also outside the grid and between Reset and SpawnLevel).
    TileDisplay* TileAt(glm::ivec2 location) const;
    glm::ivec2 Size() const { return tileMap.Size(); }
    engine::Transform* Holder() const { return holder.Get(); }

    // Authored on the scene object.
    glm::vec2 tileDimension{0.0f, 0.0f};
    glm::vec2 spacesBetweenTiles{0.0f, 0.0f};
    float appearanceYOffset = -50.0f;
    float appearanceDuration = 0.5f;
    engine::Ease appearanceType = engine::Ease::OutElastic;
    engine::Ref<engine::Transform> holder;
    // Indexed by ETerrainType: the template of the tile of that terrain (every terrain but None required).
    EnumTable<engine::TemplateRef, kTerrainTypeCount - 1> tilePrefabs;

protected:
    void Awake() override;

private:
    void SpawnTile(glm::ivec2 location, ETerrainType terrainType, engine::Ease easeType);
    template <class F>
    void ForEachTile(F&& f) const;

    Grid2<engine::Ref<TileDisplay>> tileMap;
};
