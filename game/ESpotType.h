#pragma once
// The kind of a mission spot on the map: what a click on it starts.
#include <cstdint>

enum class ESpotType : int32_t {
    Battle = 0,    // starts a battle
    Treasure = 1,  // grants card picks
    Victory = 2,   // the final spot: the victory cutscene, then the application quits
};
