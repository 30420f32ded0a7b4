#pragma once
// The game's effects, one per effect type, as mono clips.
#include <string>
#include <vector>

#include "tools/sounds/Synth.h"

namespace soundgen {

struct Effect {
    std::string name;  // the effect type's name, and the clip's file name
    Mono samples;
};

std::vector<Effect> MakeEffects();

}  // namespace soundgen
