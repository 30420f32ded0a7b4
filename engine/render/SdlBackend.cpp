#include "engine/render/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

using EnableFunction = void (*)(unsigned);
constexpr unsigned kTexture2D = 0x0DE1;  // GL_TEXTURE_2D

bool IsGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string(info.name) == "opengl";
}

EnableFunction GlEnable() { return reinterpret_cast<EnableFunction>(SDL_GL_GetProcAddress("glEnable")); }

// Whether the frame drawn last is still in the drawing surface when the next begins: with Mesa's software
// rasterisers, whose buffer swap copies the back buffer to the window (X11) or does nothing (offscreen).
bool KeepsFrames() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kRendererString = 0x1F01;  // GL_RENDERER
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* video = SDL_GetCurrentVideoDriver();
    const unsigned char* name = getString ? getString(kRendererString) : nullptr;
    if (!name || !video) return false;
    std::string driver(video), gl(reinterpret_cast<const char*>(name));
    return (driver == "x11" || driver == "offscreen") &&
           (gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos);
}

// A texture of `rgba` pixels (rows from the top), blended and sampled linearly; null when SDL cannot make one.
SDL_Texture* NewTexture(SDL_Renderer* renderer, int width, int height, const uint8_t* rgba) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    return t;
}

const uint8_t kWhite[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

// A triangle of no visible pixel, white at alpha 0: where it blends nothing shows, and where it does not, the
// frame's clear comes after it (or the frame is not shown). Drawn so that the driver makes a pairing ready.
const SDL_Vertex kWarmTriangle[3] = {{{0, 0}, {255, 255, 255, 0}, {0, 0}},
                                     {{2, 0}, {255, 255, 255, 0}, {1, 0}},
                                     {{0, 2}, {255, 255, 255, 0}, {0, 1}}};

// Out-of-range values are clamped before the cast, which would otherwise wrap. 0.5 gives 127.5,
// rounded to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

SdlBackend::SdlBackend(SDL_Renderer* r) : renderer(r) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    glEnable = IsGl(renderer) ? GlEnable() : nullptr;
    if (glEnable) white = {NewTexture(renderer, 1, 1, kWhite), 1, 1, DrawState{true, false}};
    gl = glEnable && white.texture;
    for (int i = 0; i < 4; ++i) ready[i] = !gl || i == Index(DrawState{true, false});
}

SdlBackend::~SdlBackend() {
    for (auto& [id, t] : textures) SDL_DestroyTexture(t.texture);
    if (white.texture) SDL_DestroyTexture(white.texture);
}

void SdlBackend::BeforeUpload() {
    SDL_RenderFlush(renderer);  // the draws queued so far run while SDL's record still holds
    texturingStale = !gl;
}

void SdlBackend::AfterUpload() {
    if (gl) glEnable(kTexture2D);
}

void SdlBackend::WarmUp(SDL_Renderer* renderer) {
    SDL_Texture* texture = NewTexture(renderer, 2, 2, kWhite);
    if (texture && IsGl(renderer))
        if (EnableFunction enable = GlEnable()) enable(kTexture2D);  // see AfterUpload
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture) SDL_RenderGeometry(renderer, texture, kWarmTriangle, 3, nullptr, 0);
    SDL_RenderPresent(renderer);
    if (texture) SDL_DestroyTexture(texture);
}

TextureId SdlBackend::CreateTexture(int width, int height, const uint8_t* rgba) {
    BeforeUpload();
    SDL_Texture* t = NewTexture(renderer, width, height, rgba);
    AfterUpload();
    if (!t) {
        Log::Error("Renderer: cannot create a texture of " + std::to_string(width) + "x" + std::to_string(height) +
                   ": " + SDL_GetError());
        return 0;
    }
    TextureId id = next++;
    textures[id] = {t, width, height, DrawState{true, false}};
    return id;
}

void SdlBackend::UpdateTexture(TextureId texture, const uint8_t* rgba) {
    auto it = textures.find(texture);
    if (it == textures.end()) return;
    BeforeUpload();
    SDL_UpdateTexture(it->second.texture, nullptr, rgba, it->second.width * 4);
    AfterUpload();
}

void SdlBackend::UpdateTextureArea(TextureId texture, int x, int y, int width, int height, const uint8_t* rgba,
                                   int pitch) {
    auto it = textures.find(texture);
    if (it == textures.end()) return;
    SDL_Rect area{x, y, width, height};
    BeforeUpload();
    SDL_UpdateTexture(it->second.texture, &area, rgba, pitch);
    AfterUpload();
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
    Unclip();
    if (clears++ > 0)
        WarmOnePairing();  // the first frame is shown without waiting for one
    else
        keepsFrame = gl && KeepsFrames();
    SDL_SetRenderDrawColor(renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderClear(renderer);
}

void SdlBackend::ClearArea(glm::vec4 c, const PixelArea& a) {
    assert(keepsFrame && !a.Empty());
    int height = OutputSize().y;
    SDL_Rect clip{a.x0, height - a.y1, a.x1 - a.x0, a.y1 - a.y0};
    SDL_RenderSetClipRect(renderer, &clip);
    clipped = true;
    // Inside the part, so that what the warming triangles leave is cleared below.
    const glm::vec2 corner{static_cast<float>(clip.x), static_cast<float>(clip.y)};
    WarmOnePairing(corner);
    // SDL clears the whole target whatever the clip: the part is filled instead, replacing its pixels.
    const DrawState replace{false, false};
    if (!IsReady(replace)) Warm(Index(replace), corner);
    float x0 = static_cast<float>(a.x0), y0 = static_cast<float>(a.y0);
    float x1 = static_cast<float>(a.x1), y1 = static_cast<float>(a.y1);
    const std::vector<Vertex> quad = {{{x0, y1}, c, {0, 0}}, {{x1, y1}, c, {1, 0}}, {{x1, y0}, c, {1, 1}},
                                      {{x0, y0}, c, {0, 1}}};
    static const std::vector<int> corners = {0, 1, 2, 0, 2, 3};
    DrawTriangles(0, quad, corners, replace);
}

void SdlBackend::Unclip() {
    if (!clipped) return;
    SDL_RenderSetClipRect(renderer, nullptr);
    clipped = false;
}

void SdlBackend::Idle() {
    // Over a kept frame the warming triangle, drawn without blending, would stay on the screen.
    if (clears > 0 && !keepsFrame) WarmOnePairing();
}

void SdlBackend::ApplyState(Texture& t, DrawState state) {
    // The blend mode goes with each queued draw; the scale mode is set in GL at once.
    if (t.state.blend != state.blend)
        SDL_SetTextureBlendMode(t.texture, state.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (t.state.nearest != state.nearest) {
        BeforeUpload();
        SDL_SetTextureScaleMode(t.texture, state.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        AfterUpload();
    }
    t.state = state;
}

void SdlBackend::WarmOnePairing(glm::vec2 at) {
    for (int i = 0; i < 4; ++i)
        if (!ready[i]) return Warm(i, at);
}

void SdlBackend::Warm(int i, glm::vec2 at) {
    ApplyState(white, DrawState{i < 2, i % 2 == 1});  // the pairing Index gives i
    SDL_Vertex triangle[3];
    for (int k = 0; k < 3; ++k) {
        triangle[k] = kWarmTriangle[k];
        triangle[k].position.x += at.x;
        triangle[k].position.y += at.y;
    }
    SDL_RenderGeometry(renderer, white.texture, triangle, 3, nullptr, 0);
    SDL_RenderFlush(renderer);  // the driver compiles it now
    ready[i] = true;
}

void SdlBackend::DrawTriangles(TextureId texture, const std::vector<Vertex>& vertices,
                               const std::vector<int>& indices, DrawState state) {
    if (vertices.empty() || indices.empty()) return;
    if (!IsReady(state)) state = DrawState{true, false};
    SDL_Texture* tex = nullptr;
    if (texture) {
        auto it = textures.find(texture);
        if (it == textures.end()) return;
        ApplyState(it->second, state);
        tex = it->second.texture;
    } else if (gl) {
        ApplyState(white, state);
        tex = white.texture;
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
    // Sized before the read because SDL writes straight into it. If the read fails, `out` keeps
    // its size and holds zeros.
    out.rgba.assign(static_cast<size_t>(size.x) * size.y * 4, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), size.x * 4) != 0) {
        Log::Error(std::string("Renderer: cannot read the frame's pixels: ") + SDL_GetError());
        return false;
    }
    return true;
}

// SDL does not promise the back buffer's contents after this, so ReadPixels has to come before it.
void SdlBackend::Present() { SDL_RenderPresent(renderer); }

}  // namespace engine
