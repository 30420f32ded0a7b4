/*
 * Answers questions about the scene's cards from its authored tables: which sprite to draw, what a
 * face's reverse is and which random pairs to offer. The sprite getters share one range-checked
 * lookup that logs an error and gives an empty SpriteRef on failure. The random draws copy the
 * non-null faces into a local pool and remove what they take, so cardsInfo stays unchanged and no
 * entry is drawn twice in one pass.
 */
#include "model/DataManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "model/CardReward.h"
#include "model/SceneLookup.h"

namespace {

template <class Table, class E>
SpriteRef SpriteAt(const Table& table, E value, const char* tableName) {
    if (const SpriteRef* sprite = table.At(value)) return *sprite;
    engine::Log::Error(engine::Format("DataManager: {0} has no sprite for {1}", tableName, EnumName(value)));
    return {};
}

// The pool must not be empty, which both callers check first. Erasing the picked entry is what
// prevents repeats; the order of the rest is kept.
CardInfoPtr TakeRandom(std::vector<CardInfoPtr>& pool) {
    int index = engine::Random::Range(0, static_cast<int>(pool.size()));
    CardInfoPtr face = pool[static_cast<size_t>(index)];
    pool.erase(pool.begin() + index);
    return face;
}

}  // namespace

DataManager* DataManager::Instance() {
    static SceneLookup<DataManager> lookup;
    return lookup.Get();
}

CardInfoPtr DataManager::GetSecondaryCard(const CardInfo& value1) const {
    for (const CardInfoPtr& face : cardsInfo)
        if (face && face->id == value1.id) return face->secondaryCard;
    engine::Log::Error("No card found");
    return nullptr;
}

SpriteRef DataManager::GetResourceSprite(EResourceType costType) const {
    return SpriteAt(resourceIcons, costType, "resourceIcons");
}

SpriteRef DataManager::GetTerrainSprite(ETerrainType terrain) const {
    return SpriteAt(terrainIcons, terrain, "terrainIcons");
}

SpriteRef DataManager::GetCardBackgroundSprite(ETerrainType terrain, ECardRarity rarity) const {
    // Every rarity but Common, None included, takes the rare background.
    if (rarity == ECardRarity::Common) return SpriteAt(commonBackgrounds, terrain, "commonBackgrounds");
    return SpriteAt(rareBackgrounds, terrain, "rareBackgrounds");
}

std::vector<CardPair> DataManager::GetRandomCards(int32_t numberOfCards, const CardReward* reward) const {
    std::vector<CardInfoPtr> pool;
    for (const CardInfoPtr& face : cardsInfo) {
        if (!face) continue;
        if (!reward) {
            pool.push_back(face);
        } else if (CardInfoPtr reverse = face->secondaryCard;
                   reverse && (reward->IsFitting(*face) || reward->IsFitting(*reverse))) {
            pool.push_back(face);
        }
    }

    std::vector<CardPair> offer;
    for (int32_t n = 0; n < numberOfCards; ++n) {
        if (pool.empty()) {
            engine::Log::Error("Not enough cards for");
            // The whole catalogue is the last resort: what it could give is the answer.
            if (!reward) return offer;
            // The partial offer is dropped and the full number drawn afresh: with 3 wanted and 2
            // fitting, all 3 come from the whole catalogue. The null reward ends the recursion
            // after one step.
            return GetRandomCards(numberOfCards, nullptr);
        }
        CardInfoPtr face = TakeRandom(pool);
        // In a draw without a reward the face may have no reverse, so the pair's second half can
        // be null.
        offer.emplace_back(face, face->secondaryCard);
    }
    return offer;
}

std::vector<CardPair> DataManager::GetRandomCards(int32_t numberOfCards) const {
    std::vector<CardInfoPtr> pool;
    for (const CardInfoPtr& face : cardsInfo)
        if (face) pool.push_back(face);
    std::vector<CardPair> pairs;
    for (int32_t n = 0; n < numberOfCards; ++n) {
        // A pair uses up two faces: 5 faces with 3 pairs wanted give 2 pairs, and the last face
        // stays unused.
        if (pool.size() < 2) {
            engine::Log::Error("Not enough cards for");
            break;
        }
        CardInfoPtr first = TakeRandom(pool);
        CardInfoPtr second = TakeRandom(pool);
        pairs.emplace_back(first, second);
    }
    return pairs;
}
