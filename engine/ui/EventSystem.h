#pragma once
// The event system: turns pointer input into pointer events on interface objects, once per frame in the
// events phase. The current event system is the first enabled one; only it runs.
//
// Hit test: the graphics with raycastTarget under an enabled canvas, skipping those under a canvas group that
// does not block ray casts; the top-most one that contains the point (seen from the front) is hit. Top-most:
// canvases by sortingOrder of their root canvas, then scene order; under one canvas, later in the hierarchy.
//
// Pointers: the mouse (once Input has seen it), and every touch of Input. Each frame, for each pointer, in this order:
//   1. hover: exit to each object that had the pointer over it and no longer has (child first), then enter to
//      each object of the hit object's chain, up to the root, that did not have it (child first). Re-evaluated
//      every frame, so an element moving under a still pointer gets its enter or exit. A touch hovers from its
//      press to its release.
//   2. a press that began this frame: down to the nearest down handler.
//   3. while pressed: begin drag once the pointer is dragThreshold pixels from where it was pressed (with a
//      first drag step in that frame), then a drag step in each frame in which it moves.
//   4. a release this frame: up to the object that took the press (even when the pointer left it); click when
//      the click handler under the pointer is the one found at the press and the press did not become a drag;
//      end of drag after the up. A cancelled touch gets up and end of drag, never a click.
//   5. a touch released this frame: exit along its chain.
//   6. the mouse wheel: scroll to the nearest scroll handler under the mouse.
// Handlers run inside the phase; the objects they reach are looked up again for each event, so handlers may
// deactivate, destroy or move objects, and disable, enable or destroy the event system itself: destroys they ask
// for wait until the dispatch is over (even outside a frame), and a system disabled mid-dispatch sends nothing
// more in it.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class EventSystem : public Component {
public:
    const char* TypeName() const override { return "EventSystem"; }
    static void RegisterType();

    // Screen pixels a press must move before it becomes a drag.
    float dragThreshold = 10.0f;

    // The first enabled event system of the open scenes, or none.
    static EventSystem* Current();

    // Whether the pointer (the mouse by default, or a touch by finger id) was over an interface object at this
    // frame's dispatch. False for a touch that is not down.
    bool IsPointerOverUI(int pointerId = PointerEventData::kMouse) const;
    // The object of the top-most hit graphic under a screen point, or none.
    static GameObject* RaycastTop(glm::vec2 screenPoint);

    // One dispatch (the events phase calls it on the current system).
    void Process();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Pointer {
        int id = PointerEventData::kMouse;
        bool touch = false;
        bool seen = false;  // has a last position
        glm::vec2 lastPosition{0.0f};
        Ref<GameObject> over;
        std::vector<Ref<GameObject>> hovered;  // objects that got enter, child first
        PointerEventData buttons[3];
        bool pressed[3] = {};
    };

    Pointer* FindPointer(int id);
    void ProcessPointers();
    void Hover(Pointer& p, GameObject* target, PointerEventData& data);
    void Press(Pointer& p, int button, GameObject* hit);
    void MoveWhilePressed(Pointer& p, int button);
    void Release(Pointer& p, int button, GameObject* hit, bool cancelled);
    void Step(Pointer& p, glm::vec2 position, const bool down[3], const bool up[3], bool cancelled, bool leaves);

    std::vector<Pointer> pointers;  // the mouse first, then touches
    bool processing = false;
    bool forgetPointers = false;  // enabled again during a dispatch: start afresh once it is over
};

}  // namespace engine
