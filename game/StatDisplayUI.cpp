/*
 * Turns three numbers into one resource display: SetValues writes the amount, then picks the
 * wording and colour of the change line by resourceType. The second and third number mean
 * different things per resource, so the caller and the scene's resourceType have to agree. A text
 * that is not wired is skipped without an error.
 */
#include "game/StatDisplayUI.h"

#include <cstdlib>

#include "engine/core/Format.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "model/EnglishLocalization.h"

namespace {

const glm::vec4 Red{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};

// Changes ASCII letters only, so the bytes of other UTF-8 characters pass through as they are.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void StatDisplayUI::SetValues(int32_t mainStat, int32_t secondStat, int32_t thirdStat) {
    if (auto* main = mainStatText.Get()) main->text = std::to_string(mainStat);
    engine::Text* income = incomeStatText.Get();
    if (!income) return;
    income->SetEnabled(secondStat > 0);
    // A resource type without a case keeps the line's present text and colour.
    switch (resourceType) {
        case EResourceType::Food:
        case EResourceType::Gold:
        case EResourceType::Army:
            // Widened to 64 bits first, since the absolute value of the lowest int32_t does not
            // fit in 32 bits.
            income->text = engine::Format("- {0}", std::abs(static_cast<int64_t>(secondStat)));
            income->color = Red;
            break;
        case EResourceType::CrownAuthority:
            income->text = engine::Format(
                "(<sprite name={0}><color=green>-{1}</color> <size=60%><u>{2}</u></size> <sprite name={3}>{4})",
                "crownpower", thirdStat, Upper(EnglishLocalization::LocalizeEnglish("WHEN")), "crownauthority",
                secondStat);
            income->color = White;
            break;
        case EResourceType::CrownPower:
            income->text = engine::Format("<color=red>+ 1</color> (<sprite name=time>{0})", secondStat);
            income->color = White;
            break;
    }
}

void StatDisplayUI::RegisterType() {
    engine::reflect::Component<StatDisplayUI>("StatDisplayUI")
        .Field("resourceType", &StatDisplayUI::resourceType)
        .Field("statImage", &StatDisplayUI::statImage)
        .Field("mainStatText", &StatDisplayUI::mainStatText)
        .Field("incomeStatText", &StatDisplayUI::incomeStatText);
}
