#pragma once
// Automatic layout of an interface object's children: a row, or a grid of cells. Only active children with a
// layout rectangle take part; inactive ones keep no place. The layout runs after every frame's updates (in
// LateUpdate) and on demand through Rebuild().
//
// Placed children get point anchors at the parent's top-left corner and an anchored position that puts their
// rectangle at its place, whatever their pivot. The row keeps each child's size; the grid gives every child the
// cell size.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace engine {

// Where content sits inside the space left over.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void RegisterType();
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void Rebuild();

protected:
    void OnEnable() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }

    // `inner` is the parent's size less the padding; `children` the active ones, in order.
    virtual void Arrange(glm::vec2 inner, const std::vector<RectTransform*>& children) = 0;

    // Fractions of the left-over space on each axis (x from the left, y from the top).
    glm::vec2 AlignmentFraction() const;
    // Puts a child's rectangle of `size` with its top-left corner `offset` from the parent's top-left corner
    // (y measured downwards), padding included.
    void Place(RectTransform& child, glm::vec2 offset, glm::vec2 size) const;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    const char* TypeName() const override { return "HorizontalLayoutGroup"; }
    static void RegisterType();

    float spacing = 0.0f;

protected:
    void Arrange(glm::vec2 inner, const std::vector<RectTransform*>& children) override;
};

class GridLayoutGroup : public LayoutGroup {
public:
    const char* TypeName() const override { return "GridLayoutGroup"; }
    static void RegisterType();

    // Flexible: as many columns as fit the width; otherwise constraintCount columns or rows.
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

protected:
    // Filled row by row from the top-left.
    void Arrange(glm::vec2 inner, const std::vector<RectTransform*>& children) override;
};

}  // namespace engine
