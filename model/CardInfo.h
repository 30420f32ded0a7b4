#pragma once
// One face of a card: an authored asset shared by every card that shows it. A playable card is the pair of its
// two faces (CardPair); pairs hold the faces by reference and compare by identity.
#include <cstdint>
#include <memory>
#include <string>

#include "model/Enums.h"
#include "model/Set2.h"
#include "model/SpriteRef.h"

class CardInfo;
class GameBoard;
class TileDisplay;

using CardInfoPtr = std::shared_ptr<CardInfo>;

class CardInfo {
public:
    SpriteRef characterSprite;
    std::string id;
    // The reverse face. Faces name each other in cycles; the asset cache frees them when it is cleared.
    std::shared_ptr<CardInfo> secondaryCard;
    ETerrainType terrain = ETerrainType::Meadow;
    ECardRarity rarity = ECardRarity::Common;
    int32_t costNum = 0;
    EResourceType costType = EResourceType::Food;
    int32_t productionNum = 0;
    EResourceType productionType = EResourceType::Food;
    ESpecialCondition specialCondition = ESpecialCondition::None;
    ETerrainType specialTerrainType = ETerrainType::Meadow;
    int32_t specialBonusNum = 0;
    EResourceType specialBonusType = EResourceType::Food;
    ESpecialAction specialAction = ESpecialAction::None;
    ETerrainType transformIntoTerrain = ETerrainType::Meadow;

    // "CARD_TITLE_" / "CARD_FLAVOUR_" followed by the identifier in upper case.
    std::string TitleKey() const;
    std::string FlavourTextKey() const;
    std::string Title() const;
    std::string FlavourText() const;

    bool HasCost() const { return costNum > 0; }
    bool HasProduction() const { return productionNum > 0 || specialBonusNum > 0; }

    // The amount this face produces on `tile`: the base production plus the neighbour bonus. A face with no
    // base production but a neighbour condition has its productionType set to the bonus resource by the call,
    // which every later reader of this shared face sees (the card play reads it after the call).
    int32_t GetProduction(const GameBoard& gameBoard, const TileDisplay& tile);

    // The rich-text description shown in the card's tooltip.
    std::string GetDescription() const;
};

// (side A, the face shown first; side B, its reverse). Two empty sides: no card was taken.
using CardPair = Set2<CardInfoPtr, CardInfoPtr>;

inline bool IsEmptyPair(const CardPair& pair) { return pair == CardPair(nullptr, nullptr); }
