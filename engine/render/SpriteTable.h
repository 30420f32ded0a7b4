#pragma once
// The sprites that rich text shows inline by name (<sprite name=food>): an asset document
//   {"type": "SpriteTable", "sprites": [{"name": "food", "sprite": "sprites/food"}, ...]}
// Labels use their own table, or the default one at the address "sprites/SpriteTable".
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

struct SpriteTableEntry {
    std::string name;
    std::shared_ptr<Sprite> sprite;
    static void RegisterType();
};

class SpriteTable {
public:
    static constexpr const char* kDefaultAddress = "sprites/SpriteTable";

    std::vector<SpriteTableEntry> sprites;

    // The sprite of a name (exact case), or none.
    Sprite* Find(const std::string& name) const;

    // The default table, loaded on first use (and again after the asset cache was cleared); an empty table
    // (and one logged error) when it cannot load.
    static std::shared_ptr<SpriteTable> Default();
    // Replaces the default table (none: load it again on next use, even after a failure).
    static void SetDefault(std::shared_ptr<SpriteTable> table);
    static void RegisterType();
};

}  // namespace engine
