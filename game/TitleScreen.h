#pragma once
// The game scene's title screen: the scene the start-up road hands over to, until the card game's own
// screens take its place. It starts the map music when it starts.
#include "engine/core/Component.h"

class TitleScreen : public engine::Component {
public:
    const char* TypeName() const override { return "TitleScreen"; }
    static void RegisterType();

protected:
    void Start() override;
};
