#pragma once
// Pointer questions answered alike for touch screens and the mouse: whenever the screen reports at least one
// touch, the first touch is the pointer; otherwise the mouse is. Static members only, no state.
#include <glm/vec2.hpp>

class DemoInputHelper {
public:
    // A mobile platform, or a device that supports touch.
    static bool IsTouchDevice();
    // Screen units: the first touch's position, else the mouse position.
    static glm::vec2 PointerPosition();
    // The first touch began, moved or is stationary (ended and cancelled are not); else the left mouse button
    // is held.
    static bool IsPointerPressed();
    // The first touch ended this frame (a cancelled one does not count); else the left mouse button went up.
    static bool WasPointerReleasedThisFrame();
    // The vertical wheel delta of this frame.
    static float ScrollDeltaY();
    // False without a current event system; else whether the first touch's finger (or the mouse, without
    // touches) is over an interface element.
    static bool IsPointerOverUI();
};
