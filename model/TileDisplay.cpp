/*
 * Runs one board tile: hovering raises or lowers it, locking counts turns down in its caption, and
 * Kill shrinks it away. Hover events set the shared activeTile and go through ToggleHighlight,
 * which moves the tile with a tween and skips repeated requests. While a card is dragged, only a
 * tile that fits the shown face reacts with a highlight. Each frame Update reshapes the collider
 * to follow the height that the tween has reached.
 */
#include "model/TileDisplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "model/BoardTooltip.h"
#include "model/CardDragState.h"
#include "model/CardInfo.h"
#include "model/CardView.h"
#include "model/EnglishLocalization.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

engine::Ref<TileDisplay> TileDisplay::activeTile;

namespace {

std::string CounterText(int32_t turns) { return engine::Format("<sprite name=time>{0}", turns); }

// The face the dragged card shows, or none when no card is dragged.
CardInfoPtr DraggedFace() {
    if (!CardDragState::Dragging()) return nullptr;
    CardView* view = CardDragState::Dragged();
    return view ? view->ShownFace() : nullptr;
}

}  // namespace

// An ordinary face needs an unlocked tile (false == false) and a ResetCooldown face a locked one
// (true == true); the mixed cases fail. Removal is not considered here, so callers test IsDead
// themselves.
bool TileDisplay::Fits(const CardInfo& face) const {
    return face.terrain == terrainType && isLocked == (face.specialAction == ESpecialAction::ResetCooldown);
}

void TileDisplay::Init(glm::ivec2 value) { location = value; }

// Keeps the authored box, because KeepFootprint overwrites the live one. Deriving from these
// copies each frame stops the stretch from adding up.
void TileDisplay::Awake() {
    collider = GetComponent<engine::BoxCollider>();
    if (engine::BoxCollider* box = collider.Get()) {
        colliderCenter = box->center;
        colliderSize = box->size;
    }
}

void TileDisplay::Update() { KeepFootprint(); }

void TileDisplay::KeepFootprint() {
    engine::BoxCollider* box = collider.Get();
    if (!box) return;
    // The tile's height is its local y under the holder; the collider's units are the tile's own.
    const float scaleY = GetTransform().GetLocalScale().y;
    if (std::abs(scaleY) < 1e-6f) return;  // shrunk away: never hit anyway
    // Only a raise stretches the box: a tile still rising from below its rest is hit where it is.
    const float lift = std::max(0.0f, GetTransform().GetLocalPosition().y / scaleY);
    // The top stays where it was authored and only the bottom moves down by the lift. With centre
    // 0, height 0.2, scale 1 and the tile at y = 1, high is 0.1 and bottom -1.1, giving centre
    // -0.5 and height 1.2.
    const float high = colliderCenter.y + colliderSize.y * 0.5f;
    const float bottom = colliderCenter.y - colliderSize.y * 0.5f - lift;
    box->center = {colliderCenter.x, (bottom + high) * 0.5f, colliderCenter.z};
    box->size = {colliderSize.x, high - bottom, colliderSize.z};
}

engine::Text* TileDisplay::CooldownText() const { return cooldownText.Get(); }

bool TileDisplay::IsCaptionShown() const {
    engine::Text* label = cooldownText.Get();
    return label && label->GetGameObject().ActiveSelf();
}

void TileDisplay::MakeCaption() {
    if (cooldownText) return;
    engine::GameObject* copy = engine::Instantiate(cooldownPrefab, &GetTransform());
    if (!copy) {
        engine::Log::Error(engine::Format("TileDisplay {0}: the caption template could not be made", GetName()));
        return;
    }
    engine::Text* label = copy->GetComponentInChildren<engine::Text>(true);
    if (!label) {
        engine::Log::Error(engine::Format("TileDisplay {0}: the caption template has no text label", GetName()));
        return;
    }
    cooldownText = label;
    // Tiles are spawned with random quarter turns; the counter-turn makes every caption face the same way.
    engine::Transform* turned = label->GetTransform().GetParent();
    // Normally the label's parent is turned, which leaves the label's own rotation alone. When the
    // label is itself the root of the copy, its parent is the tile, and turning that would rotate
    // the whole tile.
    if (!turned || turned == &GetTransform()) turned = &label->GetTransform();
    turned->SetLocalRotation(engine::YawRotation(-engine::YawDegrees(GetTransform().GetLocalRotation())));
}

void TileDisplay::ShowCaption(bool shown) {
    if (engine::Text* label = cooldownText.Get()) label->GetGameObject().SetActive(shown);
}

void TileDisplay::ToggleHighlight(bool isOn, const std::optional<std::string>& text) {
    if (isDead) return;
    const bool dragging = CardDragState::Dragging();
    // The drag state is part of the comparison because it changes the target height: a tile raised
    // to 1 before a drag has to move on to 2 when it is raised again during one.
    if (isOn == isHighlighting && isDragHighlighting == dragging) return;
    isDragHighlighting = dragging;

    if (text) {
        if (isOn) {
            MakeCaption();
            if (engine::Text* label = cooldownText.Get()) {
                label->text = *text;
                ShowCaption(true);
            }
        }
    } else if (!isLocked && cooldownText && !isDragHighlighting) {
        // A call without a text hides a leftover bonus caption, but a locked tile keeps its
        // counter.
        ShowCaption(false);
    }

    // The earlier move is stopped first, or two tweens would pull the same height in different
    // directions.
    engine::Tweens::Kill(GetGameObject());
    engine::Tweens::LocalMoveY(GetTransform(), TargetHeight(isOn, isDragHighlighting), 0.3f)
        .SetEase(engine::Ease::OutCubic);
    isHighlighting = isOn;
}

// The count must start at 1 or more, since OnNewTurn subtracts before it compares with 0. After
// LockTile(2) the next turn shows 1 and the one after opens the tile.
void TileDisplay::LockTile(int32_t turnNumber) {
    lockDuration = turnNumber;
    ToggleHighlight(false, std::nullopt);
    isLocked = true;
    MakeCaption();
    ShowCaption(true);
    if (engine::Text* label = cooldownText.Get()) label->text = CounterText(lockDuration);
}

void TileDisplay::OnNewTurn() {
    if (!isLocked) return;
    lockDuration -= 1;
    if (lockDuration == 0) {
        isLocked = false;
        ShowCaption(false);
    } else if (engine::Text* label = cooldownText.Get()) {
        label->text = CounterText(lockDuration);
    }
}

void TileDisplay::UnlockTile() {
    if (!isLocked) return;
    lockDuration = 0;
    isLocked = false;
    ShowCaption(false);
}

void TileDisplay::Kill() {
    isDead = true;
    // A tile on its way out is no drop target, from this moment on.
    if (activeTile.Get() == this) activeTile = nullptr;
    // Ends a height move still under way. None can follow, because ToggleHighlight returns early
    // once isDead is set.
    engine::Tweens::Kill(GetGameObject());
    // The callback runs 0.9 s later (0.2 delay plus 0.7 shrinking), when the object may already be
    // gone, so it holds a Ref and tests it instead of keeping a raw pointer.
    engine::Ref<engine::GameObject> self(&GetGameObject());
    engine::Tweens::Scale(GetTransform(), 0.0f, 0.7f)
        .SetEase(engine::Ease::InExpo)
        .SetDelay(0.2f)
        .OnComplete([self] {
            if (engine::GameObject* object = self.Get()) engine::Destroy(object);
        });
}

void TileDisplay::OnTileHoverEnter() {
    if (isDead) return;
    // Set before the face is tested, so the active tile can be one that the dragged card does not
    // fit.
    activeTile = this;
    if (CardDragState::Dragging()) {
        CardInfoPtr face = DraggedFace();
        if (face && Fits(*face)) ToggleHighlight(true, std::nullopt);
        return;
    }
    if (BoardTooltip* tooltip = BoardTooltip::Instance()) {
        tooltip->DisplayTooltip("<sprite name=" + SpriteName(terrainType) + "> " +
                                EnglishLocalization::LocalizeEnglish(KeyName(terrainType)));
    }
    ToggleHighlight(true, std::nullopt);
}

void TileDisplay::OnTileHoverExit() {
    if (isDead) return;
    // Cleared only if it still names this tile: when the pointer has already entered a neighbour,
    // that tile's entry must survive this late exit.
    if (activeTile.Get() == this) activeTile = nullptr;
    if (CardDragState::Dragging()) {
        CardInfoPtr face = DraggedFace();
        if (face && Fits(*face)) ToggleHighlight(false, std::nullopt);
        return;
    }
    if (BoardTooltip* tooltip = BoardTooltip::Instance()) tooltip->HideTooltip();
    ToggleHighlight(false, std::nullopt);
}
