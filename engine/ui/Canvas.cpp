/*
 * Fits root canvases to the screen and hands the renderer their objects in draw order.
 * Constructing a canvas installs ScreenRoots as the renderer's hook, which gathers the canvases
 * afresh at each call. Fit runs on Awake and in LateUpdate, so a new screen size or reference
 * resolution needs no notification.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// The renderer's screen-space roots: the active top-level canvases by sort order (a nested canvas draws with its
// parent's hierarchy).
void ScreenRoots(std::vector<const GameObject*>& out) {
    static std::vector<Canvas*> canvases;  // kept between frames
    canvases.clear();
    for (Canvas* c : FindObjectsOfType<Canvas>()) {
        if (!c->IsActiveAndEnabled()) continue;
        const GameObject* parent = c->GetGameObject().Parent();
        // Asks from the parent so that the canvas does not find itself.
        if (parent && Canvas::Of(*parent)) continue;
        canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (const Canvas* c : canvases) out.push_back(&c->GetGameObject());
}

}  // namespace

Canvas::Canvas() { Renderer::SetScreenRootsHook(ScreenRoots); }

RectTransform* Canvas::Rect() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

void Canvas::Fit() {
    RectTransform* rect = Rect();
    if (!rect) return;
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // On a 1600x1200 screen with an 800x400 reference the ratios are 2 and 3, so the scale is 2
    // and the layout size 800x600.
    if (referenceResolution.x > 0 && referenceResolution.y > 0)
        scaleFactor = std::min(w / referenceResolution.x, h / referenceResolution.y);
    // Keeps the divisions below from dividing by zero.
    if (scaleFactor <= 0) scaleFactor = 1.0f;
    if (rect->GetParent()) return;  // a nested canvas keeps its own layout
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {w / scaleFactor, h / scaleFactor};
    rect->SetLocalPosition({w / 2, h / 2, 0});
    rect->SetLocalScale({scaleFactor, scaleFactor, scaleFactor});
    rect->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

Canvas* Canvas::Of(const GameObject& object) { return object.GetComponentInParent<Canvas>(); }

}  // namespace engine
