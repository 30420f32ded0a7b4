#pragma once
// Finds the tile under the pointer every frame and sends hover enter and exit to tiles (the exit first).
// Added to the board's object by the board.
#include "engine/core/Camera.h"
#include "engine/core/Component.h"

class TileDisplay;

class TileInputController : public engine::Component {
public:
    const char* TypeName() const override { return "TileInputController"; }

    TileDisplay* HoveredTile() const { return hoveredTile.Get(); }

protected:
    void Awake() override;
    void Update() override;

private:
    bool ShouldRaycastTiles() const;
    TileDisplay* RaycastTile() const;

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<TileDisplay> hoveredTile;
};
