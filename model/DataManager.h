#pragma once
// The scene's card catalogue: every card face, the sprites by which the interface draws resources, terrains and
// card backgrounds, the lookup of a face's reverse and the random reward offers. Placed once in the game scene.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "model/CardInfo.h"
#include "model/EnumTable.h"
#include "model/SpriteRef.h"

class CardReward;

class DataManager : public engine::Component {
public:
    const char* TypeName() const override { return "DataManager"; }

    // The active DataManager of the loaded scenes (searched again once the cached one is destroyed), or none.
    static DataManager* Instance();

    void RefreshData() {}

    // The reverse of the catalogue's first face whose id equals value1's (case-sensitive); none, with the error
    // "No card found", when no face matches.
    CardInfoPtr GetSecondaryCard(const CardInfo& value1) const;

    // The sprites by enumeration position; none, with an error, for a position the table lacks.
    SpriteRef GetResourceSprite(EResourceType costType) const;
    SpriteRef GetTerrainSprite(ETerrainType terrain) const;
    SpriteRef GetCardBackgroundSprite(ETerrainType terrain, ECardRarity rarity) const;

    // A reward offer: `numberOfCards` pairs (face, its reverse) drawn without repeat from the faces that have a
    // reverse and of which the face or the reverse fits `reward`. When too few fit, "Not enough cards for" is
    // logged and the whole catalogue is drawn from instead (no reward); when even that runs out, the pairs drawn
    // so far are returned.
    std::vector<CardPair> GetRandomCards(int32_t numberOfCards, const CardReward* reward) const;
    // Pairs of two unrelated random faces; stops when fewer than two faces are left.
    std::vector<CardPair> GetRandomCards(int32_t numberOfCards) const;

    // Authored on the scene object: one sprite for every value of the enumeration (sprite addresses in the
    // document; a sprite that cannot be loaded fails the document).
    EnumTable<SpriteRef, kResourceTypeCount> resourceIcons;
    EnumTable<SpriteRef, kTerrainTypeCount> terrainIcons;
    EnumTable<SpriteRef, kTerrainTypeCount> commonBackgrounds;
    EnumTable<SpriteRef, kTerrainTypeCount> rareBackgrounds;
    std::vector<CardInfoPtr> cardsInfo;
};
