#pragma once
// The plain player of the battle tests: how much it likes playing a face on a tile. Authority first, then the
// stock that is lowest after this turn's damage (`stock`: food, gold and army less the damage to come), less
// the face's cost; drawing two cards is worth two.
#include <algorithm>

#include "model/CardInfo.h"
#include "model/GameBoard.h"
#include "model/TileDisplay.h"

inline int PlainPlayScore(const CardInfo& face, const GameBoard& board, const TileDisplay& tile, const int stock[3]) {
    CardInfo probe = face;  // GetProduction may rewrite the shared face
    const int amount = face.HasProduction() ? probe.GetProduction(board, tile) : 0;
    int score = 0;
    if (probe.productionType == EResourceType::CrownAuthority) score = 3 * amount;
    else if (probe.productionType != EResourceType::CrownPower)
        score = amount * (stock[static_cast<int>(probe.productionType)] < 4 ? 3 : 1);
    score -= std::max(0, face.costNum);
    if (face.specialAction == ESpecialAction::Take2Cards) score += 2;
    return score;
}
