#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

constexpr int kButtons = 3;

struct TouchSlot {
    Touch touch;
    int64_t finger = 0;
};

struct State {
    std::vector<TouchSlot> slots;
    std::vector<Touch> touches;  // the public view of `slots`, rebuilt after each change
    glm::vec2 mouse{0.0f};
    bool held[kButtons] = {};
    bool down[kButtons] = {};
    bool up[kButtons] = {};
    glm::vec2 wheel{0.0f};
    std::vector<InputEvent> keyboard;  // this frame's TextInput and KeyDown events
    bool mousePresent = false;
    bool touchSupported = false;

    std::vector<InputEvent> queued;
    long long rolledFrame = -1;  // the frame whose input phase has run
    bool installed = false;
};

State& S() {
    static State s;
    return s;
}

int Index(MouseButton b) { return std::clamp(static_cast<int>(b), 0, kButtons - 1); }

void Publish() {
    auto& s = S();
    s.touches.clear();
    for (auto& slot : s.slots) s.touches.push_back(slot.touch);
}

TouchSlot* FindCurrent(int64_t finger) {
    for (auto& slot : S().slots)
        if (slot.finger == finger && slot.touch.phase != TouchPhase::Ended && slot.touch.phase != TouchPhase::Canceled)
            return &slot;
    return nullptr;
}

int FreeFingerId() {
    for (int id = 0;; ++id) {
        bool used = false;
        for (auto& slot : S().slots) used = used || slot.touch.fingerId == id;
        if (!used) return id;
    }
}

void Apply(const InputEvent& e) {
    auto& s = S();
    using T = InputEvent::Type;
    if (e.type == T::MouseMove || e.type == T::MouseDown || e.type == T::MouseUp || e.type == T::MouseWheel)
        s.mousePresent = true;
    switch (e.type) {
        case InputEvent::Type::MouseMove:
            s.mouse = e.position;
            break;
        case InputEvent::Type::MouseDown: {
            int b = Index(e.button);
            s.mouse = e.position;
            if (!s.held[b]) s.down[b] = true;
            s.held[b] = true;
            break;
        }
        case InputEvent::Type::MouseUp: {
            int b = Index(e.button);
            s.mouse = e.position;
            if (s.held[b]) s.up[b] = true;
            s.held[b] = false;
            break;
        }
        case InputEvent::Type::MouseWheel:
            s.wheel += e.wheel;
            break;
        case InputEvent::Type::TouchDown: {
            if (TouchSlot* existing = FindCurrent(e.finger)) {  // a repeated down: treat as a move
                existing->touch.deltaPosition += e.position - existing->touch.position;
                existing->touch.position = e.position;
                break;
            }
            TouchSlot slot;
            slot.finger = e.finger;
            slot.touch.fingerId = FreeFingerId();
            slot.touch.position = e.position;
            slot.touch.phase = TouchPhase::Began;
            s.slots.push_back(slot);
            break;
        }
        case InputEvent::Type::TouchMove:
            if (TouchSlot* slot = FindCurrent(e.finger)) {
                slot->touch.deltaPosition += e.position - slot->touch.position;
                slot->touch.position = e.position;
                if (slot->touch.phase != TouchPhase::Began) slot->touch.phase = TouchPhase::Moved;
            }
            break;
        case InputEvent::Type::TouchUp:
            if (TouchSlot* slot = FindCurrent(e.finger)) {
                slot->touch.deltaPosition += e.position - slot->touch.position;
                slot->touch.position = e.position;
                slot->touch.phase = TouchPhase::Ended;
            }
            break;
        case InputEvent::Type::TouchCancel:
            if (TouchSlot* slot = FindCurrent(e.finger)) slot->touch.phase = TouchPhase::Canceled;
            break;
        case InputEvent::Type::TextInput:
        case InputEvent::Type::KeyDown:
            s.keyboard.push_back(e);
            return;  // touches unchanged
    }
    Publish();
}

void RollOver() {
    auto& s = S();
    for (int b = 0; b < kButtons; ++b) s.down[b] = s.up[b] = false;
    s.wheel = {0.0f, 0.0f};
    s.keyboard.clear();
    std::erase_if(s.slots, [](const TouchSlot& slot) {
        return slot.touch.phase == TouchPhase::Ended || slot.touch.phase == TouchPhase::Canceled;
    });
    for (auto& slot : s.slots) {
        slot.touch.phase = TouchPhase::Stationary;
        slot.touch.deltaPosition = {0.0f, 0.0f};
    }
    Publish();
}

void InputPhase() {
    auto& s = S();
    RollOver();
    s.rolledFrame = Time::FrameCount();
    auto queued = std::move(s.queued);
    s.queued.clear();
    for (auto& e : queued) Apply(e);
}

}  // namespace

void Input::Install() {
    auto& s = S();
    if (s.installed) return;
    s.installed = true;
    Engine::AddHook(FramePhase::Input, InputPhase);
}

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::Touches() { return S().touches; }
glm::vec2 Input::MousePosition() { return S().mouse; }
bool Input::GetMouseButton(MouseButton b) { return S().held[Index(b)]; }
bool Input::GetMouseButtonDown(MouseButton b) { return S().down[Index(b)]; }
bool Input::GetMouseButtonUp(MouseButton b) { return S().up[Index(b)]; }
glm::vec2 Input::MouseScrollDelta() { return S().wheel; }
const std::vector<InputEvent>& Input::KeyboardEvents() { return S().keyboard; }

bool Input::GetKeyDown(Key key) {
    for (auto& e : S().keyboard)
        if (e.type == InputEvent::Type::KeyDown && e.key == key) return true;
    return false;
}

bool Input::MousePresent() { return S().mousePresent; }
bool Input::TouchSupported() { return S().touchSupported; }
void Input::SetTouchSupported(bool value) { S().touchSupported = value; }

void Input::Feed(const InputEvent& event) {
    auto& s = S();
    Install();
    if (Engine::InFrame() && s.rolledFrame == Time::FrameCount())
        Apply(event);
    else
        s.queued.push_back(event);
}

glm::vec2 Input::WindowToScreen(glm::vec2 p) { return {p.x, static_cast<float>(Screen::Height()) - 1.0f - p.y}; }

glm::vec2 Input::NormalizedToScreen(glm::vec2 f) {
    return {f.x * static_cast<float>(Screen::Width()), (1.0f - f.y) * static_cast<float>(Screen::Height())};
}

namespace {
// The position a synthetic event carries: the last one queued or applied for that pointer.
glm::vec2 LastMouse() {
    auto& s = S();
    for (auto it = s.queued.rbegin(); it != s.queued.rend(); ++it)
        if (it->type == InputEvent::Type::MouseMove || it->type == InputEvent::Type::MouseDown ||
            it->type == InputEvent::Type::MouseUp)
            return it->position;
    return s.mouse;
}
glm::vec2 LastTouch(int64_t finger) {
    auto& s = S();
    for (auto it = s.queued.rbegin(); it != s.queued.rend(); ++it)
        if (it->finger == finger &&
            (it->type == InputEvent::Type::TouchDown || it->type == InputEvent::Type::TouchMove))
            return it->position;
    if (TouchSlot* slot = FindCurrent(finger)) return slot->touch.position;
    return {0.0f, 0.0f};
}
}  // namespace

void Input::SetMousePosition(glm::vec2 position) {
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.position = position;
    Feed(e);
}

void Input::PressMouse(MouseButton button) {
    InputEvent e;
    e.type = InputEvent::Type::MouseDown;
    e.button = button;
    e.position = LastMouse();
    Feed(e);
}

void Input::ReleaseMouse(MouseButton button) {
    InputEvent e;
    e.type = InputEvent::Type::MouseUp;
    e.button = button;
    e.position = LastMouse();
    Feed(e);
}

void Input::Scroll(glm::vec2 delta) {
    InputEvent e;
    e.type = InputEvent::Type::MouseWheel;
    e.wheel = delta;
    Feed(e);
}

void Input::BeginTouch(int64_t finger, glm::vec2 position) {
    InputEvent e;
    e.type = InputEvent::Type::TouchDown;
    e.finger = finger;
    e.position = position;
    Feed(e);
}

void Input::MoveTouch(int64_t finger, glm::vec2 position) {
    InputEvent e;
    e.type = InputEvent::Type::TouchMove;
    e.finger = finger;
    e.position = position;
    Feed(e);
}

void Input::EndTouch(int64_t finger) {
    InputEvent e;
    e.type = InputEvent::Type::TouchUp;
    e.finger = finger;
    e.position = LastTouch(finger);
    Feed(e);
}

void Input::CancelTouch(int64_t finger) {
    InputEvent e;
    e.type = InputEvent::Type::TouchCancel;
    e.finger = finger;
    Feed(e);
}

void Input::TypeText(const std::string& text) {
    InputEvent e;
    e.type = InputEvent::Type::TextInput;
    e.text = text;
    Feed(e);
}

void Input::PressKey(Key key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = key;
    Feed(e);
}

void Input::Reset() {
    auto& s = S();
    bool installed = s.installed;
    s = State{};
    s.installed = installed;
}

}  // namespace engine
