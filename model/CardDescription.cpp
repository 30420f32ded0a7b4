// The rich-text description of a card face, composed from the text table.
#include "engine/core/Format.h"
#include "model/CardInfo.h"
#include "model/EnglishLocalization.h"

namespace {

std::string L(std::string_view key) { return EnglishLocalization::LocalizeEnglish(key); }

// Works for each enum that has a KeyName overload; the key is then looked up in the text table.
template <class E>
std::string TextOf(E value) {
    return L(KeyName(value));
}
// For resource names that stand in the middle of a sentence.
template <class E>
std::string LowerTextOf(E value) {
    return ToLower(TextOf(value));
}

// Playing a card lowers these two instead of adding to a stock, so the description uses the
// "reduces" wording for them.
bool IsCrownResource(EResourceType type) {
    return type == EResourceType::CrownAuthority || type == EResourceType::CrownPower;
}

}  // namespace

// Appends the parts in a fixed order: title, terrain, cost, production, bonus, action, flavour
// text. A part that does not apply adds nothing, so each one brings its own trailing space or line
// break.
std::string CardInfo::GetDescription() const {
    std::string text = "<line-height=120%><align=center><size=120%>" + Title() + "</size></align>";

    // The 100% line height replaces the 120% set for the title, which has no closing tag.
    text += "\n<line-height=100%><i>" + L("SHOULD_BE_PLAYED_ON") + " <sprite name=" + SpriteName(terrain) +
            "> <color=yellow>" + TextOf(terrain) + "</color>.</i>\n\n";

    if (costNum > 0) {
        text += engine::Format("{0} <sprite name={1}><color=red>{2}</color> {3}. ", L("CONSUMES"),
                               SpriteName(costType), costNum, LowerTextOf(costType));
    }

    // A face with only a neighbour bonus gets this sentence too, showing its base amount of 0
    // ahead of the bonus.
    if (productionNum > 0 || specialBonusNum > 0) {
        text += IsCrownResource(productionType) ? L("REDUCES") : L("PRODUCES");
        text += engine::Format(" <sprite name={0}><color=green>{1}</color> {2}. ", SpriteName(productionType),
                               productionNum, LowerTextOf(productionType));
    }

    if (specialCondition != ESpecialCondition::None) {
        bool reduces = specialBonusType == EResourceType::CrownAuthority ||
                       productionType == EResourceType::CrownPower;
        text += reduces ? L("REDUCES_EXTRA") : L("PRODUCES_EXTRA");
        text += engine::Format(" <sprite name={0}><color=green>{1}</color> {2} ", SpriteName(specialBonusType),
                               specialBonusNum, LowerTextOf(specialBonusType));
        // The wording matches GetProduction: with a bonus of 2 and three matching neighbours,
        // ForEachTerrain adds 6, while HasTerrain stops at the first and adds 2.
        std::string condition =
            specialCondition == ESpecialCondition::ForEachTerrain ? L("FOR_EACH") : L("IF_HAS");
        text += "<u>" + ToUpper(condition) + "</u>";
        text += " <sprite name=" + SpriteName(specialTerrainType) + "> <color=yellow>" +
                TextOf(specialTerrainType) + "</color> " + L("NEARBY") + ". ";
    }

    // transformIntoTerrain is read only for TransformTerrain; the other actions are fixed phrases.
    switch (specialAction) {
        case ESpecialAction::TransformTerrain:
            text += L("TRANSFORMS_TILE_INTO") + " <sprite name=" + SpriteName(transformIntoTerrain) +
                    "> <color=yellow>" + TextOf(transformIntoTerrain) + "</color>. ";
            break;
        case ESpecialAction::NoCooldown: text += L("HAS_NO_COOLDOWN") + " "; break;
        case ESpecialAction::ResetCooldown: text += L("RESETS_COOLDOWN") + " "; break;
        case ESpecialAction::Take2Cards: text += L("TAKE_2_CARDS") + " "; break;
        case ESpecialAction::None: break;
    }

    text += "\n\n<i>\"" + FlavourText() + "\"</i>";
    return text;
}
