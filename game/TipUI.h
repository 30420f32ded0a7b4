#pragma once
// A small panel of numbered tips from the text table ("<key>_<n>"), shown one after the other; after the last
// one the next click hides the panel for good.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class TipUI : public engine::Component {
public:
    const char* TypeName() const override { return "TipUI"; }
    static void RegisterType();

    // Wired to the panel's click; also run once when the panel wakes.
    void DisplayNextTip();

    engine::Ref<engine::Text> tipText;
    std::string key;
    int32_t numberOfTips = 0;
    int32_t currentTip = 0;  // the number of the next tip

protected:
    void Awake() override;
};
