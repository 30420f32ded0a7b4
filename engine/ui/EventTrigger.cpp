/*
 * Maps each event kind to its Event entry and reports whether that entry has anything to call, so
 * adding the first listener or removing the last changes whether an event stops at this object.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

Event& EventTrigger::EntryFor(PointerEventKind kind) {
    switch (kind) {
        case PointerEventKind::Enter: return pointerEnter;
        case PointerEventKind::Exit: return pointerExit;
        case PointerEventKind::Down: return pointerDown;
        case PointerEventKind::Up: return pointerUp;
        case PointerEventKind::Click: return pointerClick;
        case PointerEventKind::BeginDrag: return beginDrag;
        case PointerEventKind::Drag: return drag;
        case PointerEventKind::EndDrag: return endDrag;
        case PointerEventKind::Scroll: return scroll;
    }
    // Reached only for a value outside the cases above.
    return pointerEnter;
}

bool EventTrigger::TakesPointerEvent(PointerEventKind kind) const {
    Event& e = const_cast<EventTrigger*>(this)->EntryFor(kind);
    return e.PersistentCount() + e.ListenerCount() > 0;
}

}  // namespace engine
