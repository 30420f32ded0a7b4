#include "engine/render/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

SdlBackend::SdlBackend(SDL_Renderer* r) : renderer(r) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

SdlBackend::~SdlBackend() {
    for (auto& [id, t] : textures) SDL_DestroyTexture(t.texture);
}

void SdlBackend::BeforeUpload() {
    SDL_RenderFlush(renderer);  // the draws queued so far run while SDL's record still holds
    texturingStale = true;
}

TextureId SdlBackend::CreateTexture(int width, int height, const uint8_t* rgba) {
    BeforeUpload();
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) {
        Log::Error("Renderer: cannot create a texture of " + std::to_string(width) + "x" + std::to_string(height) +
                   ": " + SDL_GetError());
        return 0;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    TextureId id = next++;
    textures[id] = {t, width, height, DrawState{true, false}};
    return id;
}

void SdlBackend::UpdateTexture(TextureId texture, const uint8_t* rgba) {
    auto it = textures.find(texture);
    if (it == textures.end()) return;
    BeforeUpload();
    SDL_UpdateTexture(it->second.texture, nullptr, rgba, it->second.width * 4);
}

void SdlBackend::UpdateTextureArea(TextureId texture, int x, int y, int width, int height, const uint8_t* rgba,
                                   int pitch) {
    auto it = textures.find(texture);
    if (it == textures.end()) return;
    SDL_Rect area{x, y, width, height};
    BeforeUpload();
    SDL_UpdateTexture(it->second.texture, &area, rgba, pitch);
}

void SdlBackend::DestroyTexture(TextureId texture) {
    auto it = textures.find(texture);
    if (it == textures.end()) return;
    SDL_DestroyTexture(it->second.texture);
    textures.erase(it);
}

glm::ivec2 SdlBackend::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return {w, h};
}

void SdlBackend::Clear(glm::vec4 c) {
    SDL_SetRenderDrawColor(renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderClear(renderer);
}

void SdlBackend::DrawTriangles(TextureId texture, const std::vector<Vertex>& vertices,
                               const std::vector<int>& indices, DrawState state) {
    if (vertices.empty() || indices.empty()) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        auto it = textures.find(texture);
        if (it == textures.end()) return;
        Texture& t = it->second;
        tex = t.texture;
        // The blend mode goes with each queued draw; the scale mode is set in GL at once.
        if (t.state.blend != state.blend)
            SDL_SetTextureBlendMode(tex, state.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        if (t.state.nearest != state.nearest) {
            BeforeUpload();
            SDL_SetTextureScaleMode(tex, state.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        }
        t.state = state;
    } else if (drawBlend != state.blend) {
        SDL_SetRenderDrawBlendMode(renderer, state.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        drawBlend = state.blend;
    }
    if (tex && texturingStale) {
        const SDL_Vertex nothing[3] = {};  // an untextured draw of no pixels puts SDL's record right
        SDL_RenderGeometry(renderer, nullptr, nothing, 3, nullptr, 0);
    }
    texturingStale = false;
    // SDL's y points down.
    float height = static_cast<float>(OutputSize().y);
    size_t n = vertices.size();
    xy.resize(n * 2);
    uv.resize(n * 2);
    colors.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const Vertex& v = vertices[i];
        xy[2 * i] = v.position.x;
        xy[2 * i + 1] = height - v.position.y;
        uv[2 * i] = v.uv.x;
        uv[2 * i + 1] = v.uv.y;
        colors[4 * i] = ToByte(v.color.r);
        colors[4 * i + 1] = ToByte(v.color.g);
        colors[4 * i + 2] = ToByte(v.color.b);
        colors[4 * i + 3] = ToByte(v.color.a);
    }
    SDL_RenderGeometryRaw(renderer, tex, xy.data(), sizeof(float) * 2, reinterpret_cast<const SDL_Color*>(colors.data()),
                          sizeof(SDL_Color), uv.data(), sizeof(float) * 2, static_cast<int>(n), indices.data(),
                          static_cast<int>(indices.size()), sizeof(int));
}

bool SdlBackend::ReadPixels(PixelImage& out) {
    glm::ivec2 size = OutputSize();
    out.width = size.x;
    out.height = size.y;
    out.rgba.assign(static_cast<size_t>(size.x) * size.y * 4, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), size.x * 4) != 0) {
        Log::Error(std::string("Renderer: cannot read the frame's pixels: ") + SDL_GetError());
        return false;
    }
    return true;
}

void SdlBackend::Present() { SDL_RenderPresent(renderer); }

}  // namespace engine
