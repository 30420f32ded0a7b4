#include "engine/render/SpriteTable.h"

#include "engine/core/Log.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Registry.h"

namespace engine {

namespace {
std::shared_ptr<SpriteTable>& DefaultSlot() {
    static std::shared_ptr<SpriteTable> table;
    return table;
}
}  // namespace

void SpriteTableEntry::RegisterType() {
    reflect::Record<SpriteTableEntry>("SpriteTableEntry")
        .Field("name", &SpriteTableEntry::name)
        .Field("sprite", &SpriteTableEntry::sprite);
}

void SpriteTable::RegisterType() { reflect::Asset<SpriteTable>("SpriteTable").Field("sprites", &SpriteTable::sprites); }

Sprite* SpriteTable::Find(const std::string& name) const {
    for (const auto& e : sprites)
        if (e.name == name) return e.sprite.get();
    return nullptr;
}

std::shared_ptr<SpriteTable> SpriteTable::Default() {
    auto& slot = DefaultSlot();
    if (!slot) {
        std::string error;
        slot = Assets::Load<SpriteTable>(kDefaultAddress, &error);
        if (!slot) {
            Log::Error("Text: the default sprite table cannot be loaded, inline sprites show as written: " + error);
            slot = std::make_shared<SpriteTable>();
        }
    }
    return slot;
}

void SpriteTable::SetDefault(std::shared_ptr<SpriteTable> table) { DefaultSlot() = std::move(table); }

}  // namespace engine
