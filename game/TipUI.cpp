/*
 * Steps through numbered tips with currentTip as the cursor: Awake shows the first, and later
 * calls of DisplayNextTip show the rest.
 */
#include "game/TipUI.h"

#include <cctype>

#include "engine/reflect/Registry.h"
#include "model/EnglishLocalization.h"

namespace {
std::string Upper(std::string s) {
    // toupper is undefined for negative char values, hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

void TipUI::Awake() {
    GetGameObject().SetActive(true);
    DisplayNextTip();
}

void TipUI::DisplayNextTip() {
    // With numberOfTips 2 and currentTip 0, waking shows tip 0, the first click tip 1, and the
    // second click hides the panel.
    if (currentTip >= numberOfTips) {
        GetGameObject().SetActive(false);
        return;
    }
    std::string tip = "<b>" + Upper(EnglishLocalization::LocalizeEnglish("TIP")) + ":</b> " +
                      EnglishLocalization::LocalizeEnglish(Upper(key) + "_" + std::to_string(currentTip));
    if (engine::Text* label = tipText.Get()) label->text = tip;
    ++currentTip;
}

void TipUI::RegisterType() {
    engine::reflect::Component<TipUI>("TipUI")
        .Field("tipText", &TipUI::tipText)
        .Field("key", &TipUI::key)
        .Field("numberOfTips", &TipUI::numberOfTips)
        .Field("currentTip", &TipUI::currentTip)
        .Method("DisplayNextTip", &TipUI::DisplayNextTip);
}
