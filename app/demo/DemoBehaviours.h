#pragma once
// Two small behaviours of the engine's demo scene ("Demo"): a button that fades a panel in and out, and
// world boxes that rise while the pointer is over them.
#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"

namespace app {

// Wired to a button: fades `panel` out, or back in when it is hidden.
class PanelFader : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> panel;
    float duration = 0.3f;

    void Toggle();
    static void RegisterType();
};

// On a world object with a box collider: rises by `height` while the pointer's ray hits it.
class HoverRise : public engine::Component {
public:
    float height = 0.5f;
    float duration = 0.2f;

    bool IsRaised() const { return raised; }
    static void RegisterType();

protected:
    void Update() override;

private:
    bool raised = false;
    float restY = 0.0f;
    bool restKnown = false;
};

void RegisterDemoTypes();

}  // namespace app
