#pragma once
// The pointer questions the board's tile pointing asks, answered alike for touch and mouse. The interface
// provides it in the scene (a component that forwards to the pointer helper).
#include <glm/vec2.hpp>

class PointerSource {
public:
    virtual ~PointerSource() = default;

    virtual bool IsTouchDevice() const = 0;
    virtual bool IsPointerPressed() const = 0;
    virtual bool IsPointerOverUI() const = 0;
    // Screen position of the pointer.
    virtual glm::vec2 PointerPosition() const = 0;

    // The active one in the loaded scenes, or none (then no tile is pointed).
    static PointerSource* Instance();
};
