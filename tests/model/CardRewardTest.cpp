/*
 * Checks which card faces a reward accepts. With anyCard set every face fits; otherwise rarity,
 * terrain, production and special action must all agree with the reward's filters. One table pairs
 * rewards with faces so that each filter is seen both accepting and refusing.
 */
#include <gtest/gtest.h>

#include "model/CardInfo.h"
#include "model/CardReward.h"

namespace {

// Sets just the fields that the filters are tested on.
CardInfo Face(ECardRarity rarity, ETerrainType terrain, int production, EResourceType type,
              ESpecialAction action = ESpecialAction::None) {
    CardInfo face;
    face.rarity = rarity;
    face.terrain = terrain;
    face.productionNum = production;
    face.productionType = type;
    face.specialAction = action;
    return face;
}

TEST(CardRewardTest, FiltersMustAllHold) {
    const CardInfo rareForest = Face(ECardRarity::Rare, ETerrainType::Forest, 1, EResourceType::Food);
    const CardInfo commonForest = Face(ECardRarity::Common, ETerrainType::Forest, 1, EResourceType::Food);
    const CardInfo rareLake = Face(ECardRarity::Rare, ETerrainType::Lake, 1, EResourceType::Food);
    const CardInfo goldNothing = Face(ECardRarity::Common, ETerrainType::Town, 0, EResourceType::Gold);
    const CardInfo goldTwo = Face(ECardRarity::Common, ETerrainType::Town, 2, EResourceType::Gold);
    const CardInfo drawer =
        Face(ECardRarity::Common, ETerrainType::Meadow, 0, EResourceType::Food, ESpecialAction::Take2Cards);

    CardReward any;  // defaults: any card
    CardReward defaults;
    // Without anyCard the filters decide, and those left at their defaults must let the drawer
    // through.
    defaults.anyCard = false;
    CardReward rareForestOnly;
    rareForestOnly.anyCard = false;
    rareForestOnly.cardRarity = ECardRarity::Rare;
    rareForestOnly.terrainTypes = {ETerrainType::Forest};
    // A copy that keeps the rare and forest filters, so the rare lake it accepts can only have
    // passed through anyCard.
    CardReward anyOverrides = rareForestOnly;
    anyOverrides.anyCard = true;
    CardReward gold;
    gold.anyCard = false;
    // The resource type alone is not enough: a face of type Gold that produces 0 is refused, and
    // one that produces 2 fits.
    gold.productionTypes = {EResourceType::Gold};
    CardReward draws;
    draws.anyCard = false;
    draws.specialActions = {ESpecialAction::Take2Cards};

    // Rewards and faces are held by reference, so they must be declared before the table and
    // outlive it.
    struct Case {
        const char* name;
        const CardReward& reward;
        const CardInfo& face;
        bool fits;
    };
    const Case cases[] = {
        {"any card", any, goldNothing, true},
        {"defaults without anyCard", defaults, drawer, true},
        {"rare forest", rareForestOnly, rareForest, true},
        {"common forest", rareForestOnly, commonForest, false},
        {"rare lake", rareForestOnly, rareLake, false},
        {"anyCard wins over filters", anyOverrides, rareLake, true},
        {"gold producing nothing", gold, goldNothing, false},
        {"gold producing two", gold, goldTwo, true},
        {"food producer", gold, rareForest, false},
        {"draw action", draws, drawer, true},
        {"no draw action", draws, goldTwo, false},
    };
    // The name is printed on failure, since the loop would otherwise not tell which row went
    // wrong.
    for (const Case& c : cases) EXPECT_EQ(c.reward.IsFitting(c.face), c.fits) << c.name;
}

}  // namespace
