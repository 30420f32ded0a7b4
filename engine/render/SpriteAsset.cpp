#include "engine/reflect/Assets.h"
#include "engine/render/Sprite.h"

namespace engine {

void Sprite::RegisterLoader() {
    Assets::RegisterLoader<Sprite>([](const std::string& address, std::string& error) -> std::shared_ptr<Sprite> {
        std::string path = Assets::FilePath(address, ".png", error);
        if (path.empty()) return nullptr;
        auto sprite = LoadFile(path, error);
        if (sprite) sprite->name = address;
        return sprite;
    });
}

}  // namespace engine
