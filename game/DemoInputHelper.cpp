/*
 * The position, press, release and over-interface answers check the touch count first and use the
 * mouse only when it is zero, so within one frame they describe the same device.
 */
#include "game/DemoInputHelper.h"

#include "engine/core/DeviceInfo.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

using engine::Input;

bool DemoInputHelper::IsTouchDevice() {
    // The window's back end reports the touch screens it found to Input.
    return engine::ApplicationInfo::IsMobilePlatform() || Input::TouchSupported();
}

glm::vec2 DemoInputHelper::PointerPosition() {
    if (Input::TouchCount() > 0) return Input::GetTouch(0).position;
    glm::vec2 mouse = Input::MousePosition();
    return {mouse.x, mouse.y};
}

bool DemoInputHelper::IsPointerPressed() {
    if (Input::TouchCount() > 0) {
        // In the frame a touch ends it is still counted as a touch, so this returns false while
        // WasPointerReleasedThisFrame returns true, even if a mouse button is held down at that
        // moment.
        auto phase = Input::GetTouch(0).phase;
        return phase == engine::TouchPhase::Began || phase == engine::TouchPhase::Moved ||
               phase == engine::TouchPhase::Stationary;
    }
    return Input::GetMouseButton(engine::MouseButton::Left);
}

bool DemoInputHelper::WasPointerReleasedThisFrame() {
    if (Input::TouchCount() > 0) return Input::GetTouch(0).phase == engine::TouchPhase::Ended;
    return Input::GetMouseButtonUp(engine::MouseButton::Left);
}

float DemoInputHelper::ScrollDeltaY() { return Input::MouseScrollDelta().y; }

bool DemoInputHelper::IsPointerOverUI() {
    engine::EventSystem* events = engine::EventSystem::Current();
    if (!events) return false;
    if (Input::TouchCount() > 0) return events->IsPointerOverUI(Input::GetTouch(0).fingerId);
    return events->IsPointerOverUI();
}
