#pragma once
// Keeps its scene object (the root it belongs to) alive when a scene load replaces the open scenes. The mark is
// set when the scene starts the component, not when it is created.
#include "engine/core/Component.h"

class DontDestory : public engine::Component {
public:
    const char* TypeName() const override { return "DontDestory"; }
    static void RegisterType();

protected:
    void Start() override;
};
