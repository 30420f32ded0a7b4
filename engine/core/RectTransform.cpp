/*
 * Derives a rectangle's size and position from its anchors, pivot and offsets each time they are
 * asked for, walking up through the RectTransform parents without caching. GetRect and
 * AnchorReference do the forward calculation; the two setters solve the same equations backwards
 * for sizeDelta and anchoredPosition.
 */
#include "engine/core/RectTransform.h"

namespace engine {

namespace {
const RectTransform* RectParent(const Transform& t) { return dynamic_cast<const RectTransform*>(t.GetParent()); }
}  // namespace

Rect RectTransform::GetRect() const {
    glm::vec2 size = sizeDelta;
    // With a parent 200 wide, anchors at 0 and 1 and a sizeDelta of -20, the width is 180; a pivot
    // of 0.5 then puts x at -90.
    if (const RectTransform* p = RectParent(*this)) size += p->GetRect().Size() * (anchorMax - anchorMin);
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference() const {
    const RectTransform* p = RectParent(*this);
    if (!p) return {0, 0};
    Rect pr = p->GetRect();
    glm::vec2 lo = pr.Min() + pr.Size() * anchorMin;
    glm::vec2 hi = pr.Min() + pr.Size() * anchorMax;
    // A parent spanning -100 to 100 with anchors 0.25 and 0.75 gives -50 and 50; a pivot of 0.5
    // selects 0.
    return lo + (hi - lo) * pivot;
}

glm::vec3 RectTransform::GetLocalPosition() const {
    if (!RectParent(*this)) return localPosition;
    glm::vec2 p = AnchorReference() + anchoredPosition;
    return {p.x, p.y, positionZ};
}

void RectTransform::SetLocalPosition(const glm::vec3& value) {
    if (!RectParent(*this)) {
        localPosition = value;
        return;
    }
    anchoredPosition = glm::vec2(value) - AnchorReference();
    positionZ = value.z;
}

void RectTransform::SetSizeWithCurrentAnchors(glm::vec2 size) {
    glm::vec2 parentSize{0, 0};
    if (const RectTransform* p = RectParent(*this)) parentSize = p->GetRect().Size();
    sizeDelta = size - parentSize * (anchorMax - anchorMin);
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    Rect r = GetRect();
    glm::mat4 m = LocalToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

}  // namespace engine
