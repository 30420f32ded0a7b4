/*
 * Each frame this picks the tile the pointer rests on and compares it with the tile of the frame
 * before, so hover events go out on a change and not on every frame. ShouldRaycastTiles decides
 * whether to look at all; a refusal counts as no tile, which makes the old one exit.
 */
#include "model/TileInputController.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "model/CardDragState.h"
#include "model/PointerSource.h"
#include "model/TileDisplay.h"

void TileInputController::Awake() { mainCamera = engine::Camera::Main(); }

void TileInputController::Update() {
    // Without a camera the hover state stays as it was until one is found.
    if (!mainCamera) mainCamera = engine::Camera::Main();
    if (!mainCamera) return;

    TileDisplay* result = ShouldRaycastTiles() ? RaycastTile() : nullptr;
    TileDisplay* previous = hoveredTile.Get();
    if (result == previous) return;
    if (previous) previous->OnTileHoverExit();
    hoveredTile = result;
    if (result) result->OnTileHoverEnter();
}

bool TileInputController::ShouldRaycastTiles() const {
    // A dragged card needs its drop target even over the interface.
    if (CardDragState::Dragging()) return true;
    PointerSource* pointer = PointerSource::Instance();
    if (!pointer) return false;
    if (pointer->IsTouchDevice()) return pointer->IsPointerPressed();
    return !pointer->IsPointerOverUI();
}

TileDisplay* TileInputController::RaycastTile() const {
    PointerSource* pointer = PointerSource::Instance();
    engine::Camera* camera = mainCamera.Get();
    if (!pointer || !camera) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics::RaycastFromScreen(*camera, pointer->PointerPosition(), hit)) return nullptr;
    return hit.FindComponentInParent<TileDisplay>();
}
