/*
 * Turns the mouse and touch state of a frame into handler calls on interface objects. Process
 * steps each pointer in turn: a ray cast finds the object under it, then hover, press, drag and
 * release run against the state kept in its Pointer entry. Handlers can change the scene between
 * any two of these stages, so targets are kept as Ref and checked again before a call. The pointer
 * list must not be cleared while a dispatch is under way, because Step and its helpers hold
 * references into it.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Systems in the order they were enabled, which decides the one Current picks.
std::vector<Ref<EventSystem>>& Enabled() {
    static std::vector<Ref<EventSystem>> list;
    return list;
}

template <class H>
bool Takes(Component* c) {
    if (!c->IsActiveAndEnabled() || c->IsDestroying() || !dynamic_cast<H*>(c)) return false;
    // A filter can decline a kind of event, in which case FindHandler goes on to the ancestors.
    if (auto* filter = dynamic_cast<IPointerEventFilter*>(c)) return filter->TakesPointerEvent(H::kKind);
    return true;
}

template <class H>
bool HasTaker(const GameObject& go) {
    for (auto& c : go.Components())
        if (Takes<H>(c.get())) return true;
    return false;
}

// The nearest object from `from` upwards with a component that takes H.
template <class H>
GameObject* FindHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent())
        if (HasTaker<H>(*o)) return o;
    return nullptr;
}

// Calls `call` on every component of `go` that takes H. The takers are collected first, and each is checked
// again before its call, since an earlier handler may have disabled or destroyed it.
template <class H, class Call>
void Execute(GameObject* go, Call call) {
    if (!go) return;
    std::vector<Ref<Component>> takers;
    for (auto& c : go->Components())
        if (Takes<H>(c.get())) takers.emplace_back(c.get());
    for (auto& ref : takers)
        if (Component* c = ref.Get(); c && Takes<H>(c)) call(*dynamic_cast<H*>(c));
}

// The walk goes on to the root and keeps the last canvas found, so the sorting order is that of
// the outermost one. A disabled canvas anywhere on the way, or no canvas at all, rules the object
// out.
bool CanvasChainEnabled(const GameObject& go, int& sortingOrder) {
    const Canvas* root = nullptr;
    for (const GameObject* o = &go; o; o = o->Parent())
        for (auto& c : o->Components())
            if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvas->IsDestroying()) {
                if (!canvas->IsEnabled()) return false;
                root = canvas;
            }
    if (!root) return false;
    sortingOrder = root->sortingOrder;
    return true;
}

}  // namespace

EventSystem* EventSystem::Current() {
    auto& list = Enabled();
    // References that no longer resolve must go first, as the loop below dereferences each entry.
    std::erase_if(list, [](const Ref<EventSystem>& r) { return !r; });
    for (auto& r : list)
        if (r->IsActiveAndEnabled() && !r->IsDestroying()) return r.Get();
    return nullptr;
}

void EventSystem::OnEnable() {
    // One hook serves all systems, since it looks up the current one each time it runs. A hook per
    // enable would run the dispatch several times a frame.
    static bool installed = false;
    if (!installed) {
        installed = true;
        Engine::AddHook(FramePhase::Events, [] {
            if (EventSystem* current = Current()) current->Process();
        });
    }
    if (processing)
        forgetPointers = true;  // the dispatch under way holds references into the list
    else
        pointers.clear();
    Enabled().emplace_back(this);
}

void EventSystem::OnDisable() {
    std::erase_if(Enabled(), [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    // Buttons 1 and 2 report the ids kMouse - 1 and kMouse - 2, but a single entry stands for the
    // whole mouse.
    if (pointerId < PointerEventData::kMouse) pointerId = PointerEventData::kMouse;  // the mouse's other buttons
    for (auto& p : pointers)
        if (p.id == pointerId) return static_cast<bool>(p.over);
    return false;
}

GameObject* EventSystem::RaycastTop(glm::vec2 point) {
    // Only graphics under the point are looked at further, so a frame costs one rectangle test per enabled graphic.
    Graphic* top = nullptr;
    int topOrder = 0;
    Graphic::Enabled().ForEach([&](Component* c) {
        auto* g = static_cast<Graphic*>(c);
        if (!g->raycastTarget || g->IsDestroying() || !g->HitTest(point)) return;
        int order = 0;
        if (!CanvasChainEnabled(g->GetGameObject(), order)) return;
        if (!CanvasGroup::EffectiveBlocksRaycasts(g->GetGameObject())) return;
        // Top-most: the higher sorting order, then the later in hierarchy (scene) order.
        if (top && (order < topOrder ||
                    (order == topOrder && ComesBeforeInHierarchy(g->GetGameObject(), top->GetGameObject()))))
            return;
        top = g;
        topOrder = order;
    });
    return top ? &top->GetGameObject() : nullptr;
}

EventSystem::Pointer* EventSystem::FindPointer(int id) {
    for (auto& p : pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void EventSystem::Process() {
    // A handler may call Process itself; a nested run would step pointers in the middle of their
    // own dispatch.
    if (processing) return;
    // Must span the whole dispatch, because Step and Release keep raw object pointers across
    // handler calls.
    DestroyHold hold;
    processing = true;
    ProcessPointers();
    processing = false;
    // OnEnable asked for a fresh start during the dispatch; by now no references into the list are
    // left.
    if (forgetPointers) {
        forgetPointers = false;
        pointers.clear();
    }
}

void EventSystem::ProcessPointers() {
    // The mouse, once it has shown itself.
    if (Input::MousePresent()) {
        // A default Pointer carries the mouse's id and is not a touch, so the removal at the end
        // of this function leaves it in place.
        if (!FindPointer(PointerEventData::kMouse)) pointers.insert(pointers.begin(), Pointer{});
        bool down[3], up[3];
        for (int b = 0; b < 3; ++b) {
            down[b] = Input::GetMouseButtonDown(static_cast<MouseButton>(b));
            up[b] = Input::GetMouseButtonUp(static_cast<MouseButton>(b));
        }
        Step(*FindPointer(PointerEventData::kMouse), Input::MousePosition(), down, up, false, false);
        glm::vec2 wheel = Input::MouseScrollDelta();
        if (wheel != glm::vec2(0.0f)) {
            Pointer& mouse = *FindPointer(PointerEventData::kMouse);
            PointerEventData& data = mouse.buttons[0];
            data.scrollDelta = wheel;
            Execute<IScrollHandler>(FindHandler<IScrollHandler>(mouse.over.Get()),
                                    [&](IScrollHandler& h) { h.OnScroll(data); });
            // The left button and hover events use the same data and must not carry an old wheel
            // movement.
            data.scrollDelta = {0.0f, 0.0f};
        }
    }

    // Touches. A finger first seen this frame is a press unless it was already down before (a system enabled
    // while a finger rests on the screen only hovers with it).
    std::vector<int> present, finished;
    for (const Touch& t : Input::Touches()) {
        present.push_back(t.fingerId);
        bool isNew = FindPointer(t.fingerId) == nullptr;
        if (isNew) {
            Pointer p;
            p.id = t.fingerId;
            p.touch = true;
            pointers.push_back(p);
        }
        bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A tap that begins and ends between two frames arrives as a new finger in phase Ended:
        // down and up are both set, so one Step presses and releases it.
        bool down[3] = {isNew && t.phase != TouchPhase::Moved && t.phase != TouchPhase::Stationary, false, false};
        bool up[3] = {ends, false, false};
        // Looked up again here, since push_back may have moved the entries.
        Step(*FindPointer(t.fingerId), t.position, down, up, t.phase == TouchPhase::Canceled, ends);
        if (ends) finished.push_back(t.fingerId);
    }
    // Fingers gone without an end (input reset): cancel their press and hover.
    for (auto& p : pointers)
        if (p.touch && std::find(present.begin(), present.end(), p.id) == present.end()) {
            bool none[3] = {false, false, false};
            bool up[3] = {p.pressed[0], false, false};
            // Using the last position makes the delta zero, so a drag under way gets no further
            // step before its up and end.
            Step(p, p.lastPosition, none, up, true, true);
            finished.push_back(p.id);
        }
    // Removal waits until both loops are done, as erasing would invalidate their references. A
    // finger id used again later then counts as new.
    std::erase_if(pointers, [&](const Pointer& p) {
        return p.touch && std::find(finished.begin(), finished.end(), p.id) != finished.end();
    });
}

void EventSystem::Step(Pointer& p, glm::vec2 position, const bool down[3], const bool up[3], bool cancelled,
                       bool leaves) {
    if (!IsActiveAndEnabled() || IsDestroying() || forgetPointers) return;  // turned off by a handler
    GameObject* hit = RaycastTop(position);
    p.over = Ref<GameObject>(hit);
    // The data of all three buttons is filled in before any handler runs. At a pointer's first
    // step the delta is zero, not a jump from the origin.
    for (int b = 0; b < 3; ++b) {
        PointerEventData& d = p.buttons[b];
        d.pointerId = p.touch ? p.id : PointerEventData::kMouse - b;
        d.isTouch = p.touch;
        d.button = static_cast<PointerButton>(b);
        d.delta = p.seen ? position - p.lastPosition : glm::vec2(0.0f);
        d.position = position;
        d.pointerEnter = p.over;
    }
    p.lastPosition = position;
    p.seen = true;

    // Asked again before each stage, since a handler may have disabled this system, or disabled
    // and enabled it again, which sets forgetPointers.
    auto live = [this] { return IsActiveAndEnabled() && !IsDestroying() && !forgetPointers; };
    Hover(p, hit, p.buttons[0]);
    // Presses come before releases so that both can fall in one frame. The other way round, the
    // release would be skipped and the button would stay held.
    for (int b = 0; b < 3; ++b)
        if (down[b] && live()) Press(p, b, p.over.Get());
    for (int b = 0; b < 3; ++b)
        if (p.pressed[b] && live()) MoveWhilePressed(p, b);
    for (int b = 0; b < 3; ++b)
        if (up[b] && p.pressed[b] && live()) Release(p, b, p.over.Get(), cancelled);
    if (leaves && live()) {
        p.over.Reset();
        for (auto& d : p.buttons) d.pointerEnter.Reset();
        Hover(p, nullptr, p.buttons[0]);
    }
}

// Compares the old and new ancestor chains. Going from A to its sibling B under P compares [A, P]
// with [B, P]: A gets exit, B gets enter, and P gets nothing as it is in both. A null target gives
// an empty chain, so everything hovered gets exit.
void EventSystem::Hover(Pointer& p, GameObject* target, PointerEventData& data) {
    std::vector<Ref<GameObject>> chain;
    for (GameObject* o = target; o; o = o->Parent()) chain.emplace_back(o);
    auto contains = [](const std::vector<Ref<GameObject>>& list, const Ref<GameObject>& r) {
        return std::find(list.begin(), list.end(), r) != list.end();
    };
    std::vector<Ref<GameObject>> previous = std::move(p.hovered);
    p.hovered = chain;
    for (auto& old : previous)
        if (old && !contains(chain, old))
            Execute<IPointerExitHandler>(old.Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    for (auto& now : chain)
        if (now && !contains(previous, now))
            Execute<IPointerEnterHandler>(now.Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::Press(Pointer& p, int b, GameObject* hit) {
    PointerEventData& d = p.buttons[b];
    d.pressPosition = d.position;
    d.eligibleForClick = true;
    d.dragging = false;
    // All targets are chosen before the down handler runs, so its changes to the hierarchy cannot
    // alter which objects this press belongs to.
    GameObject* downHandler = FindHandler<IPointerDownHandler>(hit);
    GameObject* clickHandler = FindHandler<IPointerClickHandler>(hit);
    // Without a down handler the click handler's object takes the press, so that it still receives
    // the up.
    d.pointerPress = Ref<GameObject>(downHandler ? downHandler : clickHandler);
    d.pointerClick = Ref<GameObject>(clickHandler);
    d.pointerDrag = Ref<GameObject>(FindHandler<IDragHandler>(hit));
    p.pressed[b] = true;
    Execute<IPointerDownHandler>(downHandler, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void EventSystem::MoveWhilePressed(Pointer& p, int b) {
    PointerEventData& d = p.buttons[b];
    // With nothing to drag, the press stays eligible for a click however far it moves.
    if (!d.pointerDrag) return;
    if (!d.dragging) {
        float moved = glm::length(d.position - d.pressPosition);
        // The zero test keeps a still press from becoming a drag when the threshold is 0. With the
        // default of 10, a move of (6, 8) has length 10 and starts the drag.
        if (moved <= 0.0f || moved < dragThreshold) return;
        d.dragging = true;
        // Stays false until the next press, so bringing the pointer back does not restore the
        // click.
        d.eligibleForClick = false;
        Execute<IBeginDragHandler>(d.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        Execute<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
    } else if (d.delta != glm::vec2(0.0f)) {
        Execute<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
    }
}

void EventSystem::Release(Pointer& p, int b, GameObject* hit, bool cancelled) {
    PointerEventData& d = p.buttons[b];
    p.pressed[b] = false;
    Execute<IPointerUpHandler>(d.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // Searched after the up handlers have run, since they may have disabled or moved the object
    // that would take the click.
    GameObject* clickHandler = FindHandler<IPointerClickHandler>(hit);
    if (!cancelled && d.eligibleForClick && clickHandler && d.pointerClick.Get() == clickHandler)
        Execute<IPointerClickHandler>(clickHandler, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        Execute<IEndDragHandler>(d.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    // Cleared last, because the up, click and end of drag calls above all read this data.
    d.pointerPress.Reset();
    d.pointerClick.Reset();
    d.pointerDrag.Reset();
    d.dragging = false;
    d.eligibleForClick = false;
}

}  // namespace engine
