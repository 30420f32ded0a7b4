/*
 * Tests how DataManager finds a card's reverse, draws reward offers, picks sprites and exposes its
 * current instance. The fixture builds six linked faces, and each test hands some or all of them
 * to MakeCatalogue. In the draw tests, scripted integers are indices into the pool as it stands at
 * that draw. A drawn face leaves the pool, so each index depends on the draws before it and on the
 * catalogue order.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "model/CardReward.h"
#include "model/DataManager.h"
#include "tests/model/support/ModelScene.h"

namespace {

class DataManagerTest : public modeltest::ModelScene {
protected:
    // Faces a..f; a<->b, c<->d, e has no reverse, f's reverse is b.
    void SetUp() override {
        ModelScene::SetUp();
        for (const char* id : {"a", "b", "c", "d", "e", "f"}) faces.push_back(Face(id));
        Link(faces[0], faces[1]);
        Link(faces[2], faces[3]);
        // The link goes one way: f shows b as its reverse, while b still points to a. A lookup
        // that assumed mutual links would give wrong pairs.
        faces[5]->secondaryCard = faces[1];
        faces[2]->rarity = ECardRarity::Rare;
        faces[1]->terrain = ETerrainType::Lake;
        faces[4]->terrain = ETerrainType::Lake;
    }
    std::vector<CardInfoPtr> faces;
};

TEST_F(DataManagerTest, ReverseComesFromTheFirstCatalogueFaceWithThatIdentifier) {
    auto twin = Face("a");
    twin->secondaryCard = faces[3];
    // The twin shares the identifier "a" but has d as its own reverse. The original stands first
    // in the catalogue, so its reverse b is the answer.
    DataManager& catalogue = MakeCatalogue({faces[0], twin, faces[1]});
    EXPECT_EQ(catalogue.GetSecondaryCard(*twin), faces[1]);  // the catalogue's, not the face's own
    EXPECT_TRUE(log->Lines().empty());

    auto stranger = Face("A");  // identifiers are case-sensitive here
    // An identifier the catalogue does not hold gives null and a logged error.
    EXPECT_EQ(catalogue.GetSecondaryCard(*stranger), nullptr);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "No card found"), 1u);
}

TEST_F(DataManagerTest, RewardOfferDrawsFacesWhoseSideOrReverseFits) {
    DataManager& catalogue = MakeCatalogue(faces);
    CardReward lakes;
    lakes.anyCard = false;
    lakes.terrainTypes = {ETerrainType::Lake};
    // Pool: a (reverse b is a lake), b (a lake), f (reverse b); e is a lake without a reverse.
    engine::Random::ScriptIntegers({2, 0, 0});
    // Index 2 in a, b, f takes f; index 0 in a, b takes a; b remains. Being shown as a reverse
    // does not use a face up: b is on the back of the first two offers and still gets drawn as the
    // front of the third.
    auto offer = catalogue.GetRandomCards(3, &lakes);
    ASSERT_EQ(offer.size(), 3u);
    EXPECT_EQ(offer[0], CardPair(faces[5], faces[1]));
    EXPECT_EQ(offer[1], CardPair(faces[0], faces[1]));
    EXPECT_EQ(offer[2], CardPair(faces[1], faces[0]));
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(DataManagerTest, TooFewFittingFacesFallBackToTheWholeCatalogue) {
    DataManager& catalogue = MakeCatalogue(faces);
    CardReward rare;
    rare.anyCard = false;
    rare.cardRarity = ECardRarity::Rare;
    // Pool: c (rare) and d (reverse c). Two draws, then the unfiltered draw of three: e, a, f.
    engine::Random::ScriptIntegers({0, 0, 4, 0, 3});
    // The two filtered draws are thrown away, not topped up: neither c nor d is in the result. The
    // second draw starts from all six faces, where 4 is e; then 0 in a, b, c, d, f is a, and 3 in
    // b, c, d, f is f.
    auto offer = catalogue.GetRandomCards(3, &rare);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Not enough cards for"), 1u);
    ASSERT_EQ(offer.size(), 3u);
    EXPECT_EQ(offer[0], CardPair(faces[4], nullptr));  // a face without reverse: empty side B
    EXPECT_EQ(offer[1], CardPair(faces[0], faces[1]));
    EXPECT_EQ(offer[2], CardPair(faces[5], faces[1]));
}

TEST_F(DataManagerTest, ASmallCatalogueGivesWhatItHas) {
    DataManager& catalogue = MakeCatalogue({faces[0], faces[1]});
    CardReward rare;
    rare.anyCard = false;
    rare.cardRarity = ECardRarity::Rare;
    // No face is rare, which logs the first shortage; the whole catalogue then gives two of the
    // three wanted, which logs the second.
    auto offer = catalogue.GetRandomCards(3, &rare);
    EXPECT_EQ(offer.size(), 2u);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Not enough cards for"), 2u);

    log->Clear();
    // Called without a reward, the same two faces make one pair with different sides, where the
    // call above made two.
    auto unrelated = catalogue.GetRandomCards(2);
    ASSERT_EQ(unrelated.size(), 1u);
    EXPECT_NE(unrelated[0].value1, unrelated[0].value2);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Not enough cards for"), 1u);
    EXPECT_TRUE(MakeCatalogue({}).GetRandomCards(3, nullptr).empty());
}

TEST_F(DataManagerTest, SpritesByPositionAndRareBackgroundsForEveryOtherRarity) {
    DataManager& catalogue = MakeCatalogue();
    // Turns a null sprite into readable text, so a missing one fails the comparison instead of
    // being dereferenced.
    auto address = [](const SpriteRef& sprite) { return sprite ? sprite->name : std::string("<none>"); };
    EXPECT_EQ(address(catalogue.GetResourceSprite(EResourceType::CrownPower)), "sprites/icons/crownpower");
    EXPECT_EQ(address(catalogue.GetTerrainSprite(ETerrainType::Lake)), "sprites/icons/lake");
    EXPECT_EQ(address(catalogue.GetCardBackgroundSprite(ETerrainType::Town, ECardRarity::Common)),
              "sprites/cards/common_town");
    EXPECT_EQ(address(catalogue.GetCardBackgroundSprite(ETerrainType::Town, ECardRarity::Rare)),
              "sprites/cards/rare_town");
    // Common is the exception: a rarity of None gets the rare background too.
    EXPECT_EQ(address(catalogue.GetCardBackgroundSprite(ETerrainType::Town, ECardRarity::None)),
              "sprites/cards/rare_town");
    // A value past the end of the icon list gives null and an error naming the list.
    EXPECT_EQ(catalogue.GetTerrainSprite(static_cast<ETerrainType>(12)), nullptr);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "terrainIcons"), 1u);
}

TEST_F(DataManagerTest, InstanceIsFoundAgainAfterItsObjectIsDestroyed) {
    DataManager& first = MakeCatalogue(faces);
    EXPECT_EQ(DataManager::Instance(), &first);
    engine::Destroy(&first.GetGameObject());
    // The frame lets the destruction take effect. `first` refers to the destroyed object from here
    // on and must not be used again.
    Frames(1);
    EXPECT_EQ(DataManager::Instance(), nullptr);
    DataManager& second = MakeCatalogue(faces);
    EXPECT_EQ(DataManager::Instance(), &second);
}

}  // namespace
