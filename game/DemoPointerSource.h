#pragma once
// The model's pointer source in the scene: the board's tile pointing asks it where the pointer is, and it
// answers with DemoInputHelper. Place one on an always-active object of the game scene.
#include "engine/core/Component.h"
#include "model/PointerSource.h"

class DemoPointerSource : public engine::Component, public PointerSource {
public:
    const char* TypeName() const override { return "DemoPointerSource"; }
    static void RegisterType();

    bool IsTouchDevice() const override;
    bool IsPointerPressed() const override;
    bool IsPointerOverUI() const override;
    glm::vec2 PointerPosition() const override;
};
