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

// A face's link to its reverse. Faces name each other in cycles, so the link does not keep the reverse alive:
// the catalogue does.
class CardLink {
public:
    CardLink() = default;
    CardLink(const CardInfoPtr& face) : face(face) {}
    CardInfoPtr Get() const { return face.lock(); }
    explicit operator bool() const { return !face.expired(); }

private:
    std::weak_ptr<CardInfo> face;
};

class CardInfo {
public:
    SpriteRef characterSprite;
    std::string id;
    CardLink secondaryCard;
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
