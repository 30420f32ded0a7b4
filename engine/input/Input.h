#pragma once
// Pointer input (touches, the mouse and its wheel) and keyboard text, as seen by the frame being run.
//
// Coordinates are screen pixels with (0, 0) at the bottom-left corner and y pointing up (engine/core/Screen.h).
//
// Feeding. The platform back end turns each of its events into an InputEvent and calls Input::Feed. Events fed
// before a frame's input phase (between frames, or earlier in that phase) are applied in that phase, right after
// the state of the previous frame has been rolled over; events fed later in a frame are applied at once. So the
// back end may poll its events in its own FramePhase::Input hook, before or after this module's, and tests may
// feed events between Engine::Step calls: either way the coming frame sees them.
//
// What a window back end on SDL2 feeds:
//   mouse motion            MouseMove, position WindowToScreen(x, y)
//   mouse button down / up  MouseDown / MouseUp with Left, Right or Middle (other buttons are dropped)
//   mouse wheel             MouseWheel with (x, y), negated when the event says the wheel is flipped
//   finger down/motion/up   TouchDown / TouchMove / TouchUp, position NormalizedToScreen(x, y), finger = its id
//   the pointer leaving the window: MouseMove to (-1, -1), so nothing stays hovered
//   the app going to the background: TouchCancel for every finger that is down
//   text input              TextInput with the event's UTF-8 text (text input on, SDL_StartTextInput)
//   key down Backspace      KeyDown Backspace, auto-repeats included
//   key down Return or Keypad Enter: KeyDown Enter, auto-repeats left out
// Mouse events that SDL makes up from touches (which == SDL_TOUCH_MOUSEID) and touches it makes up from the
// mouse (touchId == SDL_MOUSE_TOUCHID) are duplicates and are not fed. At start-up: SetTouchSupported(number of
// touch devices > 0).
//
// Rolling over, at the start of each frame: "pressed/released this frame" and the wheel delta are cleared;
// touches that ended or were cancelled are removed; the others become Stationary with a zero delta; this frame's
// typed text and key presses are forgotten.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The keys that text editing reads; characters arrive as typed text instead.
enum class Key { Backspace, Enter };

struct Touch {
    // Small and stable while the finger is down: the lowest number no other current touch has.
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // movement during this frame
    TouchPhase phase = TouchPhase::Began;
};

// One platform event, already in screen pixels (see Input::WindowToScreen and Input::NormalizedToScreen).
struct InputEvent {
    enum class Type {
        MouseMove,    // position
        MouseDown,    // button, position
        MouseUp,      // button, position
        MouseWheel,   // wheel (notches; y > 0 away from the user)
        TouchDown,    // finger, position
        TouchMove,    // finger, position
        TouchUp,      // finger, position
        TouchCancel,  // finger
        TextInput,    // text: characters as the platform composed them (UTF-8)
        KeyDown,      // key; sent again for each auto-repeat while the key is held
    };
    Type type = Type::MouseMove;
    glm::vec2 position{0.0f};
    MouseButton button = MouseButton::Left;
    int64_t finger = 0;  // the platform's own finger id; any value, unique among current touches
    glm::vec2 wheel{0.0f};
    std::string text;
    Key key = Key::Enter;
};

class Input {
public:
    // ---- reading ----
    static int TouchCount();
    // Touches in the order they began (index 0 is the oldest still reported this frame).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();

    static glm::vec2 MousePosition();
    // Held now (after this frame's events).
    static bool GetMouseButton(MouseButton button = MouseButton::Left);
    // Went down / up during this frame (both can hold in one frame).
    static bool GetMouseButtonDown(MouseButton button = MouseButton::Left);
    static bool GetMouseButtonUp(MouseButton button = MouseButton::Left);
    // Wheel notches of this frame, summed.
    static glm::vec2 MouseScrollDelta();
    // Whether any mouse event has arrived (until then the mouse position means nothing).
    static bool MousePresent();

    // This frame's TextInput and KeyDown events, in the order they came.
    static const std::vector<InputEvent>& KeyboardEvents();
    // Whether `key` was pressed (or auto-repeated) during this frame.
    static bool GetKeyDown(Key key);

    // Whether the device has a touch screen (set by the back end; false until then).
    static bool TouchSupported();
    static void SetTouchSupported(bool value);

    // ---- feeding ----
    static void Feed(const InputEvent& event);

    // Conversions for the back end: a window point with (0, 0) at the top-left pixel and y down, and a touch
    // point normalised to the window (0..1 from the top-left).
    static glm::vec2 WindowToScreen(glm::vec2 topLeftPixel);
    static glm::vec2 NormalizedToScreen(glm::vec2 topLeftFraction);

    // ---- synthetic input (tests, tools): each is one Feed ----
    static void SetMousePosition(glm::vec2 position);
    static void PressMouse(MouseButton button = MouseButton::Left);
    static void ReleaseMouse(MouseButton button = MouseButton::Left);
    static void Scroll(glm::vec2 delta);
    static void BeginTouch(int64_t finger, glm::vec2 position);
    static void MoveTouch(int64_t finger, glm::vec2 position);
    static void EndTouch(int64_t finger);
    static void CancelTouch(int64_t finger);
    static void TypeText(const std::string& text);
    static void PressKey(Key key);

    // Forgets every touch, button, position, key event, queued event and the touch-support flag (tests, between
    // cases).
    static void Reset();

    // Adds the module's input-phase hook (once; RegisterInputTypes and the first Feed call it). A hook added
    // while the input phase runs only runs from the next frame on, so start-up installs it early.
    static void Install();
};

}  // namespace engine
