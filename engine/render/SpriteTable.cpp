/*
 * Looks up sprites by name and keeps the process-wide default table. Default tries a table given
 * to SetDefault first, then the one loaded earlier, then the empty one left by a failure, and only
 * then loads the asset.
 */
#include "engine/render/SpriteTable.h"

#include "engine/core/Log.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Registry.h"

namespace engine {

namespace {
struct DefaultState {
    std::shared_ptr<SpriteTable> replaced;
    std::weak_ptr<SpriteTable> loaded;  // the asset cache owns it
    std::shared_ptr<SpriteTable> empty;  // after a failed load
};
DefaultState& DefaultTable() {
    static DefaultState s;
    return s;
}
}  // namespace

void SpriteTableEntry::RegisterType() {
    reflect::Record<SpriteTableEntry>("SpriteTableEntry")
        .Field("name", &SpriteTableEntry::name)
        .Field("sprite", &SpriteTableEntry::sprite);
}

void SpriteTable::RegisterType() { reflect::Asset<SpriteTable>("SpriteTable").Field("sprites", &SpriteTable::sprites); }

Sprite* SpriteTable::Find(const std::string& name) const {
    // With duplicate names the first entry wins, even if its sprite is null.
    for (const auto& e : sprites)
        if (e.name == name) return e.sprite.get();
    return nullptr;
}

std::shared_ptr<SpriteTable> SpriteTable::Default() {
    DefaultState& s = DefaultTable();
    if (s.replaced) return s.replaced;
    // The lock fails once nobody owns the table any more, and the load below runs again.
    if (auto table = s.loaded.lock()) return table;
    if (s.empty) return s.empty;
    std::string error;
    auto table = Assets::Load<SpriteTable>(kDefaultAddress, &error);
    if (table) {
        s.loaded = table;
        return table;
    }
    Log::Error("Text: the default sprite table cannot be loaded, inline sprites show as written: " + error);
    // Remembers the failure, so later calls neither retry the load nor log again.
    s.empty = std::make_shared<SpriteTable>();
    return s.empty;
}

void SpriteTable::SetDefault(std::shared_ptr<SpriteTable> table) {
    DefaultState& s = DefaultTable();
    s.replaced = std::move(table);
    // Both are dropped so that a null `table` leads Default to a fresh load.
    s.loaded.reset();
    s.empty.reset();
}

}  // namespace engine
