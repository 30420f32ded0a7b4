#pragma once
// A platform input or window event, converted from SDL by the window so that no other module needs SDL.
// Positions are engine screen pixels: (0, 0) is the bottom-left pixel, y points up.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

namespace engine {

struct PlatformEvent {
    enum class Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        MouseWheel,
        MouseLeave,     // the pointer left the window
        FingerDown,
        FingerMove,
        FingerUp,
        KeyDown,
        KeyUp,
        TextInput,      // `text` holds what was typed (UTF-8)
        WindowResized,  // `position` holds the new size
        FocusLost,
        FocusGained,
        EnterBackground,  // the application goes to the background (mobile)
        Quit,           // the window was closed
    };
    Kind kind = Kind::MouseMove;
    glm::vec2 position{0.0f};  // pointer position (mouse and finger events)
    // MouseMove, FingerMove: movement in pixels (y up). MouseWheel: steps, y > 0 away from the user.
    glm::vec2 delta{0.0f};
    int button = 0;            // 0 left, 1 right, 2 middle, 3 and 4 the side buttons
    int clicks = 1;            // MouseDown: 2 for a double click
    bool fromTouch = false;    // mouse events that SDL made up from a touch
    bool fromMouse = false;    // finger events that SDL made up from the mouse
    int64_t fingerId = 0;
    float pressure = 0.0f;     // fingers: 0 to 1
    std::string key;           // KeyDown, KeyUp: the key's name ("Escape", "Space", "A")
    bool repeat = false;       // KeyDown held down
    std::string text;          // TextInput
};

}  // namespace engine
