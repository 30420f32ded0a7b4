/*
 * Both ways of showing a tooltip meet in Present, which sets the pivot, scale and text, fits the
 * panel to the text, places it and only then activates it. Fitting comes before placing because
 * the place is corrected by the panel's final corners. From then on LateUpdate places the panel
 * again each frame, and followsPointer decides whether it starts from the pointer or from its
 * anchor.
 */
#include "game/TooltipDisplayUI.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "game/CardLookups.h"

namespace {

// The fonts labels are drawn with; without a renderer (headless runs) a library of the same fonts.
engine::FontLibrary& Fonts() {
    if (engine::Renderer* renderer = engine::Renderer::Current()) return renderer->Fonts();
    static engine::FontLibrary* own = new engine::FontLibrary();  // kept to the end of the process
    return *own;
}

engine::RectTransform* RectOf(engine::Component& c) {
    return dynamic_cast<engine::RectTransform*>(&c.GetTransform());
}

}  // namespace

void TooltipDisplayUI::FitToText() {
    engine::RectTransform* panel = RectOf(*this);
    engine::Text* label = textField.Get();
    if (!panel || !label || maxWidth <= 0.0f) return;
    engine::RectTransform* labelRect = label->Rect();
    engine::FontLibrary& fonts = Fonts();
    if (!labelRect || !fonts.Available()) return;
    // Taken before the resize below, while both rects still have matching sizes: a 300 x 80 panel
    // with a 280 x 60 label gives margins of 20 x 20.
    const glm::vec2 margins = panel->Size() - labelRect->Size();
    panel->sizeDelta.x = maxWidth;
    // Laid out at the whole pixel size the label is drawn at now (glyph widths do not scale evenly with the size);
    // the slack covers a scale that changes while the panel is shown (a card rising under its tooltip).
    const float worldScale = glm::length(glm::vec3(labelRect->LocalToWorldMatrix()[1]));
    const float pixels = std::round(label->fontSize * worldScale);
    // Font size 20 at world scale 1.33 is 26.6, rounded to 27 pixels, so the scale is 1.35. Below
    // one pixel it falls back to 1, which keeps the divisions below away from zero.
    const float pixelScale = pixels >= 1.0f ? pixels / label->fontSize : 1.0f;
    const engine::text::TextLayout& layout = label->Layout(fonts, pixelScale);
    const float slack = 6.0f;
    const float textWidth = std::ceil(layout.width / pixelScale + slack);
    // A layout 270 pixels wide at scale 1.35 is 200 units, 206 with slack and 226 with margins of
    // 20. std::clamp needs minWidth to be no greater than maxWidth.
    const float width = std::clamp(textWidth + margins.x, std::max(minWidth, 0.0f), maxWidth);
    panel->sizeDelta = {width, std::ceil(layout.height / pixelScale) + margins.y};
}

void TooltipDisplayUI::Place() {
    engine::RectTransform* panel = RectOf(*this);
    if (followsPointer) {
        glm::vec2 pointer = cardlookups::PointerPosition();
        GetTransform().SetPosition({pointer.x, pointer.y, 0.0f});
    } else if (panel) {
        // Starting again from the anchor drops the shift of the previous call, so corrections do
        // not add up.
        panel->anchoredPosition = {0.0f, 0.0f};
    }
    if (!panel) return;
    const auto corners = panel->GetWorldCorners();
    glm::vec2 low(corners[0]), high(corners[0]);
    for (const glm::vec3& c : corners) {
        low = glm::min(low, glm::vec2(c));
        high = glm::max(high, glm::vec2(c));
    }
    const glm::vec2 screen(float(engine::Screen::Width()), float(engine::Screen::Height()));
    glm::vec2 shift(0.0f);
    // On a screen 1920 wide, a panel from 1800 to 2000 moves by -80. One from 10 to 2000 would
    // then start at -70, so it moves by -10 instead and overruns the far edge.
    for (int axis = 0; axis < 2; ++axis) {
        if (high[axis] > screen[axis]) shift[axis] = screen[axis] - high[axis];
        if (low[axis] + shift[axis] < 0.0f) shift[axis] = -low[axis];  // wider than the screen: its start shows
    }
    if (shift != glm::vec2(0.0f)) GetTransform().SetPosition(GetTransform().GetPosition() + glm::vec3(shift, 0.0f));
}

void TooltipDisplayUI::Show(engine::Transform* tooltipHolder, glm::vec2 tooltipPivot, const std::string& text) {
    if (text.empty()) return;
    followsPointer = false;
    GetTransform().SetParent(tooltipHolder, false);
    Present(tooltipPivot, text);
}

void TooltipDisplayUI::Show(glm::vec2 tooltipPivot, const std::string& text) {
    if (text.empty()) return;
    followsPointer = true;
    Present(tooltipPivot, text);
}

void TooltipDisplayUI::Present(glm::vec2 tooltipPivot, const std::string& text) {
    if (engine::RectTransform* rect = RectOf(*this)) rect->pivot = tooltipPivot;
    GetTransform().SetLocalScale(glm::vec3(1.0f));
    if (engine::Text* label = textField.Get()) label->text = text;
    FitToText();
    Place();
    GetGameObject().SetActive(true);
}

void TooltipDisplayUI::Hide() {
    followsPointer = false;
    GetGameObject().SetActive(false);
}

void TooltipDisplayUI::LateUpdate() {
    if (GetGameObject().ActiveSelf()) Place();
}
