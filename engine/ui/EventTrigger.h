#pragma once
// Pointer events wired to methods in content: each entry is an Event that runs when its event reaches this
// object. The trigger takes only the kinds of event it has an entry for (wired calls or run-time listeners); the
// others pass on to the ancestors' handlers.
#include "engine/core/Component.h"
#include "engine/reflect/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler,
                     public IPointerEventFilter {
public:
    const char* TypeName() const override { return "EventTrigger"; }
    static void RegisterType();

    Event pointerEnter, pointerExit, pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag, scroll;

    Event& EntryFor(PointerEventKind kind);
    bool TakesPointerEvent(PointerEventKind kind) const override;

    void OnPointerEnter(const PointerEventData&) override { pointerEnter.Invoke(); }
    void OnPointerExit(const PointerEventData&) override { pointerExit.Invoke(); }
    void OnPointerDown(const PointerEventData&) override { pointerDown.Invoke(); }
    void OnPointerUp(const PointerEventData&) override { pointerUp.Invoke(); }
    void OnPointerClick(const PointerEventData&) override { pointerClick.Invoke(); }
    void OnBeginDrag(const PointerEventData&) override { beginDrag.Invoke(); }
    void OnDrag(const PointerEventData&) override { drag.Invoke(); }
    void OnEndDrag(const PointerEventData&) override { endDrag.Invoke(); }
    void OnScroll(const PointerEventData&) override { scroll.Invoke(); }
};

}  // namespace engine
