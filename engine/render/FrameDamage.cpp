#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace engine {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Joining two areas costs the pixels their union adds; below this, joining is cheaper than the second area's
// own pass over the draw list.
constexpr int64_t kFreeJoin = 64 * 64;

// More areas than this, once the overlapping ones are joined, are drawn as one.
constexpr size_t kManyAreas = 64;

int64_t JoinCost(const PixelArea& a, const PixelArea& b) { return a.Union(b).Size() - a.Size() - b.Size(); }

// For each run of `now`, the run of `before` drawing the same, or kNone. Matches are looked for forward from
// the last one first: runs mostly keep their order.
std::vector<size_t> Match(size_t nowCount, size_t beforeCount, const std::function<bool(size_t, size_t)>& same) {
    std::vector<size_t> match(nowCount, kNone);
    std::vector<bool> used(beforeCount, false);
    size_t cursor = 0;
    for (size_t i = 0; i < nowCount; ++i) {
        for (size_t k = 0; k < beforeCount; ++k) {
            size_t j = (cursor + k) % beforeCount;
            if (!used[j] && same(i, j)) {
                match[i] = j;
                used[j] = true;
                cursor = j + 1;
                break;
            }
        }
    }
    return match;
}

// Which matched runs keep their order: the longest run of matches whose places in `before` rise.
std::vector<bool> KeptInOrder(const std::vector<size_t>& match) {
    std::vector<size_t> tails;                   // indices into `match`: the last of a rising run of each length
    std::vector<size_t> previous(match.size(), kNone);
    for (size_t i = 0; i < match.size(); ++i) {
        if (match[i] == kNone) continue;
        auto at = std::lower_bound(tails.begin(), tails.end(), match[i],
                                   [&](size_t t, size_t value) { return match[t] < value; });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(match.size(), false);
    for (size_t i = tails.empty() ? kNone : tails.back(); i != kNone; i = previous[i]) kept[i] = true;
    return kept;
}

void Merge(std::vector<PixelArea>& areas, size_t maxAreas) {
    // Overlapping areas first: their union is drawn once.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j)
                if (areas[i].Overlaps(areas[j])) {
                    areas[i] = areas[i].Union(areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    j = i;  // areas[i] grew: look at the rest again
                }
    }
    if (areas.size() > kManyAreas) {  // the pairwise joining below grows with the cube of their number
        for (size_t i = 1; i < areas.size(); ++i) areas[0] = areas[0].Union(areas[i]);
        areas.resize(1);
    }
    while (areas.size() > 1) {
        size_t bi = 0, bj = 1;
        int64_t best = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j)
                if (int64_t cost = JoinCost(areas[i], areas[j]); cost < best) best = cost, bi = i, bj = j;
        if (areas.size() <= maxAreas && best > kFreeJoin) break;
        areas[bi] = areas[bi].Union(areas[bj]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace

std::vector<PixelArea> DamagedAreas(const std::vector<DrawnRun>& now, const std::vector<DrawnRun>& before,
                                    const std::function<bool(size_t now, size_t before)>& same, size_t maxAreas) {
    std::vector<size_t> match = Match(now.size(), before.size(), same);
    std::vector<bool> kept = KeptInOrder(match);
    // A run kept in order, over an unchanged texture, shows the same pixels where it showed them: the runs that
    // cover a pixel outside every damaged area are then the same runs in the same order.
    std::vector<bool> beforeKept(before.size(), false);
    std::vector<PixelArea> areas;
    auto damage = [&](const PixelArea& a) {
        if (!a.Empty()) areas.push_back(a);
    };
    for (size_t i = 0; i < now.size(); ++i) {
        bool clean = kept[i] && !now[i].textureChanged && !before[match[i]].textureChanged;
        if (clean)
            beforeKept[match[i]] = true;
        else
            damage(now[i].bounds);
    }
    for (size_t j = 0; j < before.size(); ++j)
        if (!beforeKept[j]) damage(before[j].bounds);
    Merge(areas, std::max<size_t>(maxAreas, 1));
    return areas;
}

}  // namespace engine
