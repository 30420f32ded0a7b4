#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

std::shared_ptr<Sprite> Sprite::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    auto s = std::make_shared<Sprite>();
    if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    s->width = width;
    s->height = height;
    s->pixels = std::move(rgba);
    return s;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& pngPath, std::string& error) {
    SDL_Surface* loaded = IMG_Load(pngPath.c_str());
    if (!loaded) {
        error = "cannot read the image " + pngPath + ": " + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = "cannot convert the image " + pngPath + ": " + SDL_GetError();
        return nullptr;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * rgba->w * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    auto sprite = FromPixels(rgba->w, rgba->h, std::move(pixels));
    SDL_FreeSurface(rgba);
    sprite->name = pngPath;
    return sprite;
}

}  // namespace engine
