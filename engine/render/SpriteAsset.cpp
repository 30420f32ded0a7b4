/*
 * Connects sprites to the asset system: an address becomes a PNG path, LoadFile makes the sprite,
 * and an optional sidecar then overrides its pivot and scale.
 */
#include <filesystem>

#include "engine/reflect/Assets.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Sprite.h"

namespace engine {

void SpriteSettings::RegisterType() {
    reflect::Asset<SpriteSettings>("SpriteSettings")
        .Field("pivot", &SpriteSettings::pivot)
        .Field("pixelsPerUnit", &SpriteSettings::pixelsPerUnit, reflect::Min(0.0001));
}

void Sprite::RegisterLoader() {
    Assets::RegisterLoader<Sprite>([](const std::string& address, std::string& error) -> std::shared_ptr<Sprite> {
        std::string path = Assets::FilePath(address, ".png", error);
        if (path.empty()) return nullptr;
        auto sprite = LoadFile(path, error);
        if (!sprite) return nullptr;
        // Replaces the file path that LoadFile set as the name.
        sprite->name = address;
        std::string sidecar = address + ".sprite";
        std::string ignored;
        // Without a sidecar the defaults stay. One that exists but does not load fails the whole
        // sprite, with the reason in `error`.
        if (std::filesystem::exists(Assets::FilePath(sidecar, ".json", ignored))) {
            auto settings = Assets::Load<SpriteSettings>(sidecar, &error);
            if (!settings) return nullptr;
            sprite->pivot = settings->pivot;
            sprite->pixelsPerUnit = settings->pixelsPerUnit;
        }
        return sprite;
    });
}

}  // namespace engine
