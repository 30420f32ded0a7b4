/*
 * Checks which objects get which pointer events, and in what order, when the mouse, touches and
 * the wheel act on overlapping panels. Recorder components append to one log shared by the
 * fixture; a test queues input, runs a frame so the event system dispatches it, and then empties
 * the log with Take to compare just that step. Because the log is shared, its order shows how
 * events on different objects interleave. Later tests let handlers disable or destroy objects, or
 * the event system itself, in the middle of a dispatch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

using Events = std::vector<std::string>;

// Writes "object:event" for every pointer event it gets.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IScrollHandler {
public:
    // Not owned, and Note uses it unchecked, so it must be set before the first event arrives;
    // Record does that.
    Events* log = nullptr;
    // Copies of the event data for this object alone. Take does not clear them, so a test can look
    // back from the end.
    std::vector<PointerEventData> received;
    std::function<void(const std::string&)> onEvent;

    void OnPointerEnter(const PointerEventData& d) override { Note("enter", d); }
    void OnPointerExit(const PointerEventData& d) override { Note("exit", d); }
    void OnPointerDown(const PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(const PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(const PointerEventData& d) override { Note("click", d); }
    void OnBeginDrag(const PointerEventData& d) override { Note("begin", d); }
    void OnDrag(const PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(const PointerEventData& d) override { Note("end", d); }
    void OnScroll(const PointerEventData& d) override { Note("scroll", d); }

private:
    // The callback runs last, so the event is already logged when the callback deactivates or
    // destroys the object that received it.
    void Note(const std::string& what, const PointerEventData& d) {
        log->push_back(GetName() + ":" + what);
        received.push_back(d);
        if (onEvent) onEvent(what);
    }
};

class Pointing : public uitest::UiTest {
protected:
    // Panel "Root" (400 x 400) in the middle of the screen, with "A" on its left and "B" on its right half.
    void SetUp() override {
        UiTest::SetUp();
        // A and B split Root down the middle: with its centre at x = 400, A covers 200 to 400 and
        // B covers 400 to 600. Both lie wholly inside Root, so moving between them never leaves
        // it.
        root = Panel("Root", {0, 0}, {400, 400});
        a = Panel("A", {-100, 0}, {200, 400}, root);
        b = Panel("B", {100, 0}, {200, 400}, root);
        for (auto* r : {root, a, b}) Record(r);
    }
    Recorder* Record(RectTransform* r) {
        auto* rec = r->GetGameObject().AddComponent<Recorder>();
        rec->log = &log;
        return rec;
    }
    // Swapping empties the fixture's vector in place, so the pointers the recorders hold to it
    // stay valid.
    Events Take() {
        Events out;
        out.swap(log);
        return out;
    }
    // Hover is worked out when a frame runs, so the move alone would log nothing.
    void MoveMouse(glm::vec2 p) {
        Input::SetMousePosition(p);
        Frames(1);
    }

    RectTransform *root = nullptr, *a = nullptr, *b = nullptr;
    // Filled in only by the ray cast test, which builds new ones for each of its cases.
    RectTransform *top = nullptr, *bottom = nullptr;
    Canvas* lowCanvas = nullptr;
    Events log;
};

}  // namespace

TEST_F(Pointing, MouseHoverPressAndReleaseArriveInOrderAlongTheParentChain) {
    MoveMouse(CenterOf(a));
    EXPECT_EQ(Take(), (Events{"A:enter", "Root:enter"}));
    EXPECT_TRUE(eventSystem->IsPointerOverUI());

    Input::PressMouse();
    Frames(1);
    Input::ReleaseMouse();
    Frames(1);
    // Root has a recorder too but gets none of these: press and click stop at the nearest handler,
    // while enter and exit reach the parents as well.
    EXPECT_EQ(Take(), (Events{"A:down", "A:up", "A:click"}));

    MoveMouse(CenterOf(b));  // a sibling: the shared parent keeps the pointer
    EXPECT_EQ(Take(), (Events{"A:exit", "B:enter"}));
    MoveMouse({10, 10});  // off everything
    EXPECT_EQ(Take(), (Events{"B:exit", "Root:exit"}));
    EXPECT_FALSE(eventSystem->IsPointerOverUI());

    // Pressed and released within one frame, over a fresh target: enter first, then the whole click.
    Input::SetMousePosition(CenterOf(b));
    // Both calls land before the frame, so the whole click must be found in the queued input and
    // not in the button's state, which is already up again.
    Input::PressMouse();
    Input::ReleaseMouse();
    Frames(1);
    EXPECT_EQ(Take(), (Events{"B:enter", "Root:enter", "B:down", "B:up", "B:click"}));
}

TEST_F(Pointing, HoverIsReEvaluatedEveryFrameUnderAStillPointer) {
    MoveMouse(CenterOf(a) + glm::vec2(-80, 0));
    Take();
    // A now covers x = 500 to 700 while the pointer rests at 220, which is still inside Root, so
    // Root gets no exit.
    a->anchoredPosition.x += 300;  // A slides away under the still pointer, uncovering nothing but Root
    Frames(1);
    EXPECT_EQ(Take(), (Events{"A:exit"}));
    root->GetGameObject().SetActive(false);  // everything goes: no events to inactive objects, none over UI
    Frames(1);
    EXPECT_EQ(Take(), Events{});
    EXPECT_FALSE(eventSystem->IsPointerOverUI());
    root->GetGameObject().SetActive(true);
    a->anchoredPosition.x -= 300;
    Frames(1);
    // Root enters again although it never logged an exit: going inactive made the event system
    // forget it as hovered.
    EXPECT_EQ(Take(), (Events{"A:enter", "Root:enter"}));
}

TEST_F(Pointing, UpGoesToThePressedObjectAfterItLeftAndAClickNeedsPressAndReleaseOnTheSameObject) {
    // The centres of A and B are 200 pixels apart, well below this, so the moves stay plain
    // presses.
    eventSystem->dragThreshold = 1000;  // no drags here
    MoveMouse(CenterOf(a));
    Input::PressMouse();
    Frames(1);
    MoveMouse(CenterOf(b));
    Input::ReleaseMouse();
    Frames(1);
    // The up belongs to the object that took the press, even with the pointer over B. No click
    // follows because the release happened over another object.
    EXPECT_EQ(Take(), (Events{"A:enter", "Root:enter", "A:down", "A:exit", "B:enter", "A:up"}));

    // Pressed on A, dragged out and back without passing the threshold: still a click.
    MoveMouse(CenterOf(a));
    Take();
    Input::PressMouse();
    Frames(1);
    MoveMouse(CenterOf(b));
    MoveMouse(CenterOf(a));
    Input::ReleaseMouse();
    Frames(1);
    EXPECT_EQ(Take(), (Events{"A:down", "A:exit", "B:enter", "B:exit", "A:enter", "A:up", "A:click"}));
}

TEST_F(Pointing, ADragBeginsPastTheThresholdStepsOnlyWhenMovingAndEndsAfterTheUp) {
    eventSystem->dragThreshold = 10;
    glm::vec2 start = CenterOf(a);
    MoveMouse(start);
    Take();
    Input::PressMouse();
    Frames(1);
    MoveMouse(start + glm::vec2(6, 0));  // under the threshold
    EXPECT_EQ(Take(), (Events{"A:down"}));
    // The distance is sqrt(6 * 6 + 8 * 8) = 10, equal to the threshold, so reaching it is enough.
    // This frame logs both the begin and the first drag step.
    MoveMouse(start + glm::vec2(6, 8));  // 10 pixels from the press
    Frames(2);                           // still: no drag steps
    MoveMouse(start + glm::vec2(150, 8));  // now over B
    Input::ReleaseMouse();
    Frames(1);
    // In the frame that crosses into B the hover change comes before the drag step. The drag stays
    // with A to the end, and no click is sent.
    EXPECT_EQ(Take(), (Events{"A:begin", "A:drag", "A:exit", "B:enter", "A:drag", "A:up", "A:end"}));

    auto& data = a->GetGameObject().GetComponent<Recorder>()->received;
    // A reference into the vector, valid only as long as A receives no further event.
    const PointerEventData& end = data.back();
    EXPECT_TRUE(end.dragging);
    EXPECT_EQ(end.pressPosition, start);
    EXPECT_EQ(end.position, start + glm::vec2(150, 8));
    EXPECT_EQ(end.pointerDrag.Get(), &a->GetGameObject());
    EXPECT_EQ(end.pointerEnter.Get(), &b->GetGameObject());
    // The last three records are drag, up and end, so this is the second drag step. It moved from
    // (6, 8) to (150, 8) relative to the press, hence a delta of (144, 0).
    EXPECT_EQ(data[data.size() - 3].delta, glm::vec2(144, 0));
}

TEST_F(Pointing, TouchesHoverOnlyWhileDownAndFollowTheSameOrder) {
    eventSystem->dragThreshold = 10;
    Input::BeginTouch(77, CenterOf(a));  // a tap within one frame
    Input::EndTouch(77);
    Frames(1);
    // A finger that lifts no longer hovers, so the exits follow in the same frame, after the
    // click.
    EXPECT_EQ(Take(), (Events{"A:enter", "Root:enter", "A:down", "A:up", "A:click", "A:exit", "Root:exit"}));

    Input::BeginTouch(5, CenterOf(a));
    Frames(1);
    // The id passed to BeginTouch is 5, but the engine numbers the finger 0, and that is the
    // number IsPointerOverUI takes below.
    ASSERT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_TRUE(eventSystem->IsPointerOverUI(0));
    EXPECT_FALSE(eventSystem->IsPointerOverUI()) << "the mouse is elsewhere";
    Input::MoveTouch(5, CenterOf(b));
    Frames(1);
    Input::EndTouch(5);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"A:enter", "Root:enter", "A:down", "A:exit", "B:enter", "A:begin", "A:drag", "A:up",
                           "A:end", "B:exit", "Root:exit"}));
    EXPECT_FALSE(eventSystem->IsPointerOverUI(0));
    EXPECT_TRUE(a->GetGameObject().GetComponent<Recorder>()->received.back().isTouch);

    // A cancelled touch releases without a click.
    Input::BeginTouch(6, CenterOf(a));
    Frames(1);
    Input::CancelTouch(6);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"A:enter", "Root:enter", "A:down", "A:up", "A:exit", "Root:exit"}));
}

TEST_F(Pointing, TheTopMostGraphicIsHit) {
    struct Case {
        const char* name;
        // Runs after the case's panels exist. The lambdas capture the fixture and read top and
        // lowCanvas when called, because those change with each case.
        std::function<void()> arrange;
        const char* expected;  // object under the pointer at the centre of the screen, or "" for none
    } cases[] = {
        {"later siblings draw on top", [] {}, "Top"},
        {"a canvas with a higher sorting order wins over the hierarchy",
         [this] { lowCanvas->sortingOrder = 5; }, "Low"},
        {"a canvas group that does not block ray casts lets the pointer through",
         [this] { top->GetGameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Bottom"},
        {"a graphic that is no ray cast target is passed over",
         [this] { top->GetGameObject().GetComponent<Graphic>()->raycastTarget = false; }, "Bottom"},
        {"a face turned away from the viewer is not hit",
         [this] { top->SetLocalRotation(YawRotation(180.0f)); }, "Bottom"},
        {"a face turned a little is still hit", [this] { top->SetLocalRotation(YawRotation(60.0f)); }, "Top"},
        {"a disabled graphic is not hit", [this] { top->GetGameObject().GetComponent<Graphic>()->SetEnabled(false); },
         "Bottom"},
        {"a disabled canvas hits nothing", [this] { lowCanvas->SetEnabled(false); }, "Top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root covers the centre of the screen as well and would otherwise compete for the hit.
        root->GetGameObject().SetActive(false);
        GameObject* holder = GameObject::Create("Holder", &canvas->GetTransform(), true);
        bottom = Panel("Bottom", {0, 0}, {100, 100}, &holder->GetTransform());
        top = Panel("Top", {0, 0}, {100, 100}, &holder->GetTransform());
        // A second canvas, earlier in the scene, with a small panel of its own.
        GameObject* second = GameObject::Create("Second", nullptr, true);
        // First in the scene means drawn first, so with equal sorting orders this canvas loses to
        // the main one; the case that expects Low has to raise its order.
        second->GetTransform().SetAsFirstSibling();
        lowCanvas = second->AddComponent<Canvas>();
        Panel("Low", {0, 0}, {50, 50}, &second->GetTransform());
        c.arrange();
        // Asked directly, without running a frame, so the ray cast must see what arrange has just
        // changed.
        GameObject* hit = EventSystem::RaycastTop({400, 300});
        EXPECT_EQ(hit ? hit->GetName() : std::string(), c.expected);
        Destroy(holder);
        Destroy(second);
    }
}

TEST_F(Pointing, EventsFindTheNearestHandlerUpTheChainAndATriggerTakesOnlyItsWiredKinds) {
    // A label inside B with no handlers of its own: its press goes to B.
    RectTransform* label = Panel("Label", {0, 0}, {50, 50}, b);
    MoveMouse(CenterOf(label));
    Input::PressMouse();
    Input::ReleaseMouse();
    Frames(1);
    // Enter passes over the label as well, since it has no handler, and starts at B.
    EXPECT_EQ(Take(), (Events{"B:enter", "Root:enter", "B:down", "B:up", "B:click"}));

    // A trigger wired only for enter on the label: enter reaches it, the click still goes to B.
    auto* trigger = label->GetGameObject().AddComponent<EventTrigger>();
    std::vector<std::string> wired;
    trigger->pointerEnter.AddListener([&] { wired.push_back("enter"); });
    // Leaving and coming back produces a fresh enter; the trigger was added while the pointer
    // already rested on the label.
    MoveMouse({10, 10});
    MoveMouse(CenterOf(label));
    Input::PressMouse();
    Input::ReleaseMouse();
    Frames(1);
    EXPECT_EQ(wired, std::vector<std::string>{"enter"});
    Events events = Take();
    // Only the tail is compared, because leaving and returning put hover events in front of it.
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()), (Events{"B:down", "B:up", "B:click"}));

    // Wired for click as well, the trigger now takes the click (and B gets none).
    trigger->pointerClick.AddListener([&] { wired.push_back("click"); });
    Input::PressMouse();
    Input::ReleaseMouse();
    Frames(1);
    EXPECT_EQ(wired, (std::vector<std::string>{"enter", "click"}));
    // Each event kind looks for its own handler: down and up find nothing wired on the label and
    // go on to B, while the click stops at the trigger.
    EXPECT_EQ(Take(), (Events{"B:down", "B:up"}));
}

TEST_F(Pointing, TheWheelScrollsTheNearestScrollHandlerUnderTheMouse) {
    MoveMouse(CenterOf(a));
    Take();
    Input::Scroll({0, -2});
    Frames(1);
    EXPECT_EQ(Take(), (Events{"A:scroll"}));
    EXPECT_EQ(a->GetGameObject().GetComponent<Recorder>()->received.back().scrollDelta, glm::vec2(0, -2));
    // The wheel movement counts for one frame only, so a second frame without new input scrolls
    // nothing.
    Frames(1);
    EXPECT_EQ(Take(), Events{});
}

TEST_F(Pointing, HandlersMayDeactivateOrDestroyWhatIsBeingPointedAt) {
    // Taken now because B destroys itself later and can no longer be asked for its centre.
    glm::vec2 inB = CenterOf(b);
    auto* recA = a->GetGameObject().GetComponent<Recorder>();
    recA->onEvent = [&](const std::string& what) {
        if (what == "down") a->GetGameObject().SetActive(false);
    };
    auto* recB = b->GetGameObject().GetComponent<Recorder>();
    recB->onEvent = [&](const std::string& what) {
        if (what == "enter") Destroy(&b->GetGameObject());
    };
    MoveMouse(CenterOf(a));
    Input::PressMouse();
    Frames(1);
    EXPECT_EQ(Take(), (Events{"A:enter", "Root:enter", "A:down"}));
    Input::ReleaseMouse();
    Frames(1);
    EXPECT_EQ(Take(), Events{}) << "the pressed object is inactive: no up, no click";
    // B is 400 high, so 100 pixels off its centre is still inside: B is entered and destroyed
    // here, and the next move tests the frame after.
    MoveMouse(inB + glm::vec2(0, 100));
    MoveMouse(inB);  // B destroyed itself on entering: no exit reaches it
    EXPECT_EQ(Take(), (Events{"B:enter"}));
    EXPECT_TRUE(eventSystem->IsPointerOverUI());  // Root is still there
}

TEST_F(Pointing, OnlyTheCurrentEventSystemRuns) {
    EXPECT_EQ(EventSystem::Current(), eventSystem);
    auto* second = GameObject::Create("Second")->AddComponent<EventSystem>();
    // A second system does not take over while the first one is still enabled.
    EXPECT_EQ(EventSystem::Current(), eventSystem);
    MoveMouse(CenterOf(a));
    Take();
    eventSystem->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), second);
    second->GetGameObject().SetActive(false);
    EXPECT_EQ(EventSystem::Current(), nullptr);
    MoveMouse(CenterOf(b));
    // With no current system the move goes unnoticed, so not even A gets its exit.
    EXPECT_EQ(Take(), Events{});
}

TEST_F(Pointing, HandlersThatToggleOrDestroyTheEventSystemOrTheirTargetEndTheDispatchSafely) {
    using Act = std::function<void(EventSystem* system, GameObject* pressed, GameObject* parent)>;
    struct Case {
        const char* name;
        Act onDown;
        // Whether the system object still exists after the frame, not whether it is enabled.
        bool systemSurvives;
    };
    const Case cases[] = {
        {"disable and enable",
         [](EventSystem* s, GameObject*, GameObject*) {
             // The system is enabled again by the time the handler returns, so looking at the
             // enabled flag afterwards would not reveal that the dispatch has to stop.
             s->SetEnabled(false);
             s->SetEnabled(true);
         },
         true},
        {"destroy the system", [](EventSystem* s, GameObject*, GameObject*) { Destroy(s); }, false},
        {"destroy its object", [](EventSystem* s, GameObject*, GameObject*) { Destroy(&s->GetGameObject()); }, false},
        {"destroy the pressed object and its parent",
         [](EventSystem*, GameObject* pressed, GameObject* parent) {
             Destroy(pressed);
             Destroy(parent);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases may destroy the event system or the panels, so each one starts from an empty
        // engine and calls SetUp again by hand. The log is cleared too, as it belongs to the
        // fixture and outlives the reset.
        Engine::Reset();
        Input::Reset();
        log.clear();
        SetUp();
        // Turns false once the system is destroyed, which the raw pointer in the fixture could not
        // show.
        Ref<EventSystem> system(eventSystem);
        MoveMouse(CenterOf(a));
        Take();
        EventSystem* s = eventSystem;
        GameObject* pressed = &a->GetGameObject();
        GameObject* parent = &root->GetGameObject();
        // The pointers are copied, and c refers into an array that outlives the loop, so the
        // callback stays valid for as long as the recorder may call it.
        pressed->GetComponent<Recorder>()->onEvent = [&c, s, pressed, parent](const std::string& what) {
            if (what == "down") c.onDown(s, pressed, parent);
        };
        // Press and release share a frame, so an up and a click are already waiting behind the
        // down when the handler acts.
        Input::PressMouse();
        Input::ReleaseMouse();
        Frames(1);
        // Nothing more in that dispatch: the system was turned off, or what it pointed at is going.
        EXPECT_EQ(Take(), Events{"A:down"});
        EXPECT_EQ(static_cast<bool>(system), c.systemSurvives);
        Frames(2);  // and the frames after stay sound
    }
}
