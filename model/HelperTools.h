#pragma once
// Static helpers: the in-place shuffle of the draw pile, pools of interface objects made from a template, and
// turning a text key into readable words.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Random.h"

class HelperTools {
public:
    // Each position from the first to the last but one swaps with a random position from itself to the end.
    // A list of 0 or 1 elements draws nothing.
    template <class List>
    static void Shuffle(List& ts) {
        const size_t n = ts.size();
        if (n < 2) return;
        for (size_t i = 0; i + 1 < n; ++i) {
            size_t j = static_cast<size_t>(engine::Random::Range(static_cast<int>(i), static_cast<int>(n)));
            auto saved = ts[i];
            ts[i] = ts[j];
            ts[j] = saved;
        }
    }

    // The key with every underscore replaced by a blank; the empty key is returned unchanged.
    static std::string Localize(std::string_view key);
};
