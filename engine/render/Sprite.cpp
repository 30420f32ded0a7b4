#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    auto s = std::make_shared<Sprite>();
    if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    s->width = width;
    s->height = height;
    s->pixels = std::move(rgba);
    return s;
}

namespace {

// Reads the optional sidecar: {"pivot": [x, y], "pixelsPerUnit": n}. False with a message when it is bad.
bool ReadSidecar(const std::string& path, Sprite& sprite, std::string& error) {
    std::string text;
    if (!std::filesystem::exists(path)) return true;
    if (!ReadFile(path, text)) {
        error = path + ": cannot be read";
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    for (auto& [key, value] : doc.items()) {
        if (key == "type") {
            if (value != "SpriteSettings") {
                error = path + ": \"type\" must be \"SpriteSettings\"";
                return false;
            }
        } else if (key == "pivot") {
            if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
                error = path + ": \"pivot\" must be an array of 2 numbers";
                return false;
            }
            sprite.pivot = {value[0].get<float>(), value[1].get<float>()};
        } else if (key == "pixelsPerUnit") {
            if (!value.is_number() || value.get<double>() <= 0) {
                error = path + ": \"pixelsPerUnit\" must be a number above 0";
                return false;
            }
            sprite.pixelsPerUnit = value.get<float>();
        } else {
            error = path + ": unknown field \"" + key + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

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
    std::string base = pngPath.size() > 4 && pngPath.ends_with(".png") ? pngPath.substr(0, pngPath.size() - 4) : pngPath;
    if (!ReadSidecar(base + ".sprite.json", *sprite, error)) return nullptr;
    sprite->name = pngPath;
    return sprite;
}

}  // namespace engine
