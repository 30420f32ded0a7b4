#pragma once
// The drawing back end: textures and triangles in screen pixels. Implemented on SDL2 (SdlBackend) and by a
// null twin for headless runs and tests (NullBackend). Positions are engine screen coordinates: pixels,
// (0, 0) at the bottom-left corner, y up. Colours are straight (not premultiplied) RGBA in 0..1 that
// modulate the texture; texture coordinates are 0..1 from the image's top-left corner.
#include <algorithm>
#include <cassert>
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

// A rectangle of whole pixels in engine screen coordinates (y up): x0 <= x < x1, y0 <= y < y1.
struct PixelArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t Size() const { return Empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
    bool Overlaps(const PixelArea& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    PixelArea Union(const PixelArea& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    bool operator==(const PixelArea&) const = default;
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
    // Whether the drawing surface still holds the last presented frame when the next one begins (the back
    // buffer is copied to the window, not swapped with it), so that a frame may redraw only parts of the last.
    // Known once a frame was cleared.
    virtual bool KeepsLastFrame() const { return false; }
    // Begins redrawing one part of the frame: `area` is cleared to `color`, and the draws that follow, until the
    // next ClearArea, Clear or Present, touch nothing outside it. Only when KeepsLastFrame.
    virtual void ClearArea(glm::vec4, const PixelArea&) { assert(false && "this back end redraws whole frames"); }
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
