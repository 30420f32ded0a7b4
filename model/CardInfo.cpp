#include "model/CardInfo.h"

#include "model/EnglishLocalization.h"
#include "model/GameBoard.h"
#include "model/TileDisplay.h"

std::string CardInfo::TitleKey() const { return "CARD_TITLE_" + ToUpper(id); }
std::string CardInfo::FlavourTextKey() const { return "CARD_FLAVOUR_" + ToUpper(id); }
std::string CardInfo::Title() const { return EnglishLocalization::LocalizeEnglish(TitleKey()); }
std::string CardInfo::FlavourText() const { return EnglishLocalization::LocalizeEnglish(FlavourTextKey()); }

int32_t CardInfo::GetProduction(const GameBoard& gameBoard, const TileDisplay& tile) {
    int32_t result = productionNum;
    if (specialCondition == ESpecialCondition::None) return result;
    // The face is shared: from now on every reader sees the bonus resource as the production resource.
    if (productionNum == 0) productionType = specialBonusType;
    for (const TileDisplay* near : gameBoard.GetNeighbors(tile)) {
        if (near->TerrainType() != specialTerrainType) continue;
        result += specialBonusNum;
        if (specialCondition == ESpecialCondition::HasTerrain) break;
    }
    return result;
}
