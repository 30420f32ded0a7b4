#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace engine {

void Sprite::MarkChanged(int x, int y, int w, int h) {
    ++version;
    int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
    int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
    if (x1 <= x0 || y1 <= y0) return;
    if (!changed.Empty()) {
        x0 = std::min(x0, changed.x);
        y0 = std::min(y0, changed.y);
        x1 = std::max(x1, changed.x + changed.width);
        y1 = std::max(y1, changed.y + changed.height);
    }
    changed = {x0, y0, x1 - x0, y1 - y0};
}

Sprite::Area Sprite::TakeChanged() { return std::exchange(changed, Area{}); }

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
