#pragma once
// The drawing back end: textures and triangles in screen pixels. Implemented on SDL2 (SdlBackend) and by a
// null twin for headless runs and tests (NullBackend). Positions are engine screen coordinates: pixels,
// (0, 0) at the bottom-left corner, y up. Colours are straight (not premultiplied) RGBA in 0..1 that
// modulate the texture; texture coordinates are 0..1 from the image's top-left corner.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

using TextureId = uint32_t;  // 0: no texture (plain colour)

struct Vertex {
    glm::vec2 position;
    glm::vec4 color;
    glm::vec2 uv;
};

// How a run of triangles is drawn. Without blending the triangles' pixels replace the screen's (for what
// has no transparent pixel at full alpha); nearest sampling for textures drawn one image pixel per screen
// pixel.
struct DrawState {
    bool blend = true;
    bool nearest = false;
    bool operator==(const DrawState&) const = default;
};

// RGBA pixels, rows from the top.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The pixel at engine screen coordinates (y up); {0,0,0,0} outside.
    glm::u8vec4 At(int x, int yUp) const;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // `rgba`: width * height * 4 bytes, rows from the top. Returns 0 when it cannot.
    virtual TextureId CreateTexture(int width, int height, const uint8_t* rgba) = 0;
    virtual void UpdateTexture(TextureId texture, const uint8_t* rgba) = 0;
    // Replaces the rectangle at (x, y) (rows from the top) of the texture: `rgba` is its top-left pixel in an
    // image whose rows are `pitch` bytes apart.
    virtual void UpdateTextureArea(TextureId texture, int x, int y, int width, int height, const uint8_t* rgba,
                                   int pitch) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;

    // Size of the drawing surface in pixels.
    virtual glm::ivec2 OutputSize() const = 0;
    virtual void Clear(glm::vec4 color) = 0;
    // Triangles; `indices` index `vertices` three at a time.
    virtual void DrawTriangles(TextureId texture, const std::vector<Vertex>& vertices,
                               const std::vector<int>& indices, DrawState state) = 0;
    // A frame with nothing to draw (the last drawn one stands).
    virtual void Idle() {}
    // What has been drawn since Clear (before Present). False when the back end keeps no pixels.
    virtual bool ReadPixels(PixelImage& out) = 0;
    virtual void Present() = 0;
};

// Saves an image as a PNG file; false with a message when it cannot.
bool SavePng(const PixelImage& image, const std::string& path, std::string& error);

}  // namespace engine
