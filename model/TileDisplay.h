#pragma once
// One cell of the battle board: its terrain and grid position, raised and lowered when highlighted, a floating
// caption (cooldown counter or production bonus), a cooldown lock, and removal when its terrain changes.
// The static activeTile is the tile under the pointer, the drop target of a dragged card; it never names a
// tile that is being removed.
//
// The tile is pointed at where the player saw it: while the tile is raised, its box collider keeps its resting
// footprint, stretching from where the box rests to where it stands now.
#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/reflect/Template.h"
#include "model/Enums.h"

class CardInfo;

namespace engine {
class BoxCollider;
class Text;
}

class TileDisplay : public engine::Component {
public:
    const char* TypeName() const override { return "TileDisplay"; }

    ETerrainType TerrainType() const { return terrainType; }
    glm::ivec2 Location() const { return location; }
    bool IsLocked() const { return isLocked; }
    // Being removed: ignores hover and highlight, and takes no card.
    bool IsDead() const { return isDead; }
    int32_t LockDuration() const { return lockDuration; }

    // Whether a card face may be played here: same terrain, and locked exactly when the face resets cooldowns.
    bool Fits(const CardInfo& face) const;

    void Init(glm::ivec2 location);
    // Raises (isOn) or lowers the tile; a text (even empty) is shown as the caption when raising. Repeating
    // the last highlight with an unchanged drag state does nothing, not even a new caption text.
    void ToggleHighlight(bool isOn, const std::optional<std::string>& text);
    void LockTile(int32_t turnNumber);
    void UnlockTile();
    void OnNewTurn();
    // Stops answering hover and highlight, stops being the active tile, shrinks away and is destroyed 0.9 s later.
    void Kill();
    void OnTileHoverEnter();
    void OnTileHoverExit();

    // The tile under the pointer, or none.
    static TileDisplay* ActiveTile() { return activeTile.Get(); }

    // The caption's label (the first text label of the caption template's copy), or none before the first
    // caption (tests and the interface read it).
    engine::Text* CooldownText() const;
    bool IsCaptionShown() const;
    static float TargetHeight(bool raised, bool dragging) { return (raised ? 1.0f : 0.0f) + (dragging ? 1.0f : 0.0f); }

    // Authored on the tile template.
    ETerrainType terrainType = ETerrainType::Meadow;
    engine::TemplateRef cooldownPrefab;

protected:
    void Awake() override;
    void Update() override;

private:
    void MakeCaption();
    // Stretches the collider over the resting box and the box where it is now.
    void KeepFootprint();
    void ShowCaption(bool shown);

    engine::Ref<engine::Text> cooldownText;
    bool isHighlighting = false;
    bool isDragHighlighting = false;
    bool isLocked = false;
    glm::ivec2 location{0, 0};
    int32_t lockDuration = 0;
    static engine::Ref<TileDisplay> activeTile;
    bool isDead = false;
    engine::Ref<engine::BoxCollider> collider;
    glm::vec3 colliderCenter{0.0f};  // as authored: the box at rest
    glm::vec3 colliderSize{0.0f};
};
