/*
 * Positions child rectangles inside a parent. Rebuild collects the children and the padded inner
 * size and hands them to the Arrange of the concrete group, which works out offsets from the
 * top-left and passes each child to Place. Place turns an offset into anchors and a pivot
 * position.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

void LayoutGroup::Rebuild() {
    auto* self = dynamic_cast<RectTransform*>(&GetTransform());
    if (!self) return;
    std::vector<RectTransform*> children;
    for (auto& child : GetGameObject().Children())
        if (child->ActiveSelf() && !child->IsDestroying())
            if (auto* rect = dynamic_cast<RectTransform*>(&child->GetTransform())) children.push_back(rect);
    glm::vec2 size = self->Size();
    Arrange({size.x - padding.left - padding.right, size.y - padding.top - padding.bottom}, children);
}

glm::vec2 LayoutGroup::AlignmentFraction() const {
    int i = static_cast<int>(childAlignment);
    // The enum runs row by row in threes: MiddleRight is 5, giving 5 % 3 = 2 and 5 / 3 = 1, so
    // (1.0, 0.5).
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

void LayoutGroup::Place(RectTransform& child, glm::vec2 offset, glm::vec2 size) const {
    child.anchorMin = child.anchorMax = {0.0f, 1.0f};
    child.sizeDelta = size;
    float x = padding.left + offset.x, y = padding.top + offset.y;
    // With both anchors on one point, sizeDelta is the size itself. Anchored y points up, hence
    // the minus: offset (10, 20), size (100, 40), a centred pivot and no padding give (60, -40).
    child.anchoredPosition = {x + size.x * child.pivot.x, -(y + size.y * (1.0f - child.pivot.y))};
}

void HorizontalLayoutGroup::Arrange(glm::vec2 inner, const std::vector<RectTransform*>& children) {
    if (children.empty()) return;
    float total = spacing * static_cast<float>(children.size() - 1);
    for (auto* c : children) total += c->Size().x;
    glm::vec2 align = AlignmentFraction();
    // Negative when the row is too wide, so a centred row overhangs both sides equally.
    float x = (inner.x - total) * align.x;
    for (auto* c : children) {
        glm::vec2 size = c->Size();
        Place(*c, {x, (inner.y - size.y) * align.y}, size);
        x += size.x + spacing;
    }
}

void GridLayoutGroup::Arrange(glm::vec2 inner, const std::vector<RectTransform*>& children) {
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int columns = 1;
    if (constraint == Constraint::FixedColumnCount) {
        columns = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
        int rows = std::max(1, constraintCount);
        columns = (n + rows - 1) / rows;
    } else if (cellSize.x + spacing.x > 0.0f) {
        // The last column needs no gap after it, so one spacing is added to the width: 320 wide
        // with cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 absorbs float rounding
        // just below a whole number.
        columns = std::max(1, static_cast<int>(std::floor((inner.x + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    }
    // Keeps empty columns out of the used width, which would shift the alignment.
    columns = std::min(columns, n);
    int rows = (n + columns - 1) / columns;
    glm::vec2 used{columns * cellSize.x + (columns - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y};
    glm::vec2 start = (inner - used) * AlignmentFraction();
    for (int i = 0; i < n; ++i) {
        int col = i % columns, row = i / columns;
        Place(*children[static_cast<size_t>(i)],
              {start.x + col * (cellSize.x + spacing.x), start.y + row * (cellSize.y + spacing.y)}, cellSize);
    }
}

}  // namespace engine
