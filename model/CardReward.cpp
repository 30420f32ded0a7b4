/*
 * Tests a face against a reward's filters, stopping at the first that fails; anyCard skips them
 * all.
 */
#include "model/CardReward.h"

#include "model/CardInfo.h"

namespace {
template <class T>
bool Holds(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

bool CardReward::IsFitting(const CardInfo& cardInfo) const {
    if (anyCard) return true;
    if (cardRarity != ECardRarity::None && cardRarity != cardInfo.rarity) return false;
    if (!terrainTypes.empty() && !Holds(terrainTypes, cardInfo.terrain)) return false;
    if (!specialActions.empty() && !Holds(specialActions, cardInfo.specialAction)) return false;
    // productionType holds a value even when productionNum is 0, so the amount is tested too.
    if (!productionTypes.empty() &&
        (cardInfo.productionNum == 0 || !Holds(productionTypes, cardInfo.productionType)))
        return false;
    return true;
}
