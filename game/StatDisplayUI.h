#pragma once
// One resource display of the battle screen: the amount, and a line with the change to come. Its icon is also
// where the production tokens of that resource land.
#include <cstdint>

#include "engine/core/Component.h"
#include "model/Enums.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class StatDisplayUI : public engine::Component {
public:
    const char* TypeName() const override { return "StatDisplayUI"; }
    static void RegisterType();

    // The amount as a plain number; the change line is shown only while secondStat is above 0 (its text and colour
    // are written either way). Food, gold, army: "- {damage}" in red. Crown authority: the breaking point
    // (secondStat) and the crown power it costs (thirdStat), in white. Crown power: the turns until it grows.
    void SetValues(int32_t mainStat, int32_t secondStat, int32_t thirdStat);

    // Authored in the scene.
    EResourceType resourceType = EResourceType::Food;
    engine::Ref<engine::Image> statImage;
    engine::Ref<engine::Text> mainStatText;
    engine::Ref<engine::Text> incomeStatText;
};
