#pragma once
// Pointer events of the interface and the handler interfaces that components implement to receive them.
//
// A component receives an event when it is enabled, its object is active, and it implements the interface.
// Enter and exit go to every object of the chain from the hit object up to the root (see EventSystem.h for the
// order); the others go to one object: the nearest object, from the hit object upwards, that has a handler.
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

enum class PointerEventKind { Enter, Exit, Down, Up, Click, BeginDrag, Drag, EndDrag, Scroll };

struct PointerEventData {
    // The mouse is -1 (its right and middle buttons -2 and -3); a touch has its finger id (0 and up).
    static constexpr int kMouse = -1;

    int pointerId = kMouse;
    PointerButton button = PointerButton::Left;
    bool isTouch = false;
    glm::vec2 position{0.0f};       // screen pixels
    glm::vec2 delta{0.0f};          // movement since the last frame
    glm::vec2 pressPosition{0.0f};  // where the current press began
    glm::vec2 scrollDelta{0.0f};    // wheel notches of this frame

    Ref<GameObject> pointerEnter;  // the interface object under the pointer (the hit graphic's), or none
    Ref<GameObject> pointerPress;  // the object that took the press: its down handler, else its click handler
    Ref<GameObject> pointerClick;  // the click handler found at the press
    Ref<GameObject> pointerDrag;   // the drag handler found at the press
    bool dragging = false;          // the press has moved past the drag threshold
    bool eligibleForClick = false;  // pressed and not yet dragged
};

class IPointerEnterHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Enter;
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Exit;
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& data) = 0;
};
class IPointerDownHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Down;
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Up;
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Click;
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::BeginDrag;
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};
class IDragHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Drag;
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::EndDrag;
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};
class IScrollHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Scroll;
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& data) = 0;
};

// A handler that takes only some kinds of event although it implements more interfaces (an event trigger takes
// the kinds it has entries for). Objects without a taker of a kind pass that event on to their ancestors.
class IPointerEventFilter {
public:
    virtual ~IPointerEventFilter() = default;
    virtual bool TakesPointerEvent(PointerEventKind kind) const = 0;
};

}  // namespace engine
