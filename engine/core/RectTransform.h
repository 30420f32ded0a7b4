#pragma once
// The layout rectangle of an interface object.
//
// Units: a RectTransform under another RectTransform lays out in its parent's local units. The rectangle is
// placed by anchors (fractions of the parent's rectangle), a pivot (fraction of its own rectangle) and the
// anchored position (offset of the pivot from the anchor reference point). Its size is the anchors' span plus
// sizeDelta. The local position follows from these (x, y), and setting it moves the anchored position.
// A RectTransform without a RectTransform parent (a canvas root) has the rectangle of its own sizeDelta.
// Screen and world coordinates have y pointing up, with (0, 0) the bottom-left corner of the screen.
#include <array>

#include "engine/core/Transform.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the minimum corner
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public Transform {
public:
    const char* TypeName() const override { return "RectTransform"; }

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    float positionZ = 0.0f;

    glm::vec3 GetLocalPosition() const override;
    void SetLocalPosition(const glm::vec3& value) override;

    // The rectangle in this object's local units, relative to its pivot.
    Rect GetRect() const;
    glm::vec2 Size() const { return GetRect().Size(); }
    void SetSizeWithCurrentAnchors(glm::vec2 size);
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> GetWorldCorners() const;

private:
    glm::vec2 AnchorReference() const;
};

}  // namespace engine
