#pragma once
// A back end that draws nothing. It keeps the draw calls of the last frame so that tests can check what
// would have been drawn, and in which order.
#include <map>

#include "engine/render/RenderBackend.h"

namespace engine {

class NullBackend : public RenderBackend {
public:
    struct DrawCall {
        TextureId texture;
        std::vector<Vertex> vertices;  // expanded from the indices: three per triangle
        DrawState state;
    };

    explicit NullBackend(glm::ivec2 size = {1280, 720}) : size(size) {}

    TextureId CreateTexture(int width, int height, const uint8_t* rgba) override;
    void UpdateTexture(TextureId texture, const uint8_t* rgba) override;
    void UpdateTextureArea(TextureId texture, int x, int y, int width, int height, const uint8_t* rgba,
                           int pitch) override;
    void DestroyTexture(TextureId texture) override;
    glm::ivec2 OutputSize() const override { return size; }
    void Clear(glm::vec4 color) override;
    void DrawTriangles(TextureId texture, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                       DrawState state) override;
    bool ReadPixels(PixelImage&) override { return false; }
    void Present() override {}

    void SetOutputSize(glm::ivec2 s) { size = s; }
    // The draw calls since the last Clear (the last frame drawn).
    const std::vector<DrawCall>& Calls() const { return calls; }
    // How many frames were begun (cleared).
    int Frames() const { return frames; }
    glm::vec4 ClearColor() const { return clearColor; }
    size_t LiveTextures() const { return textures.size(); }
    int Uploads() const { return uploads; }
    // Pixels sent by the uploads after the textures were made.
    int64_t UploadedPixels() const { return uploadedPixels; }
    // The size of a live texture, or (0, 0).
    glm::ivec2 TextureSize(TextureId id) const;

private:
    glm::ivec2 size;
    std::vector<DrawCall> calls;
    glm::vec4 clearColor{0};
    std::map<TextureId, glm::ivec2> textures;
    TextureId next = 1;
    int uploads = 0;
    int frames = 0;
    int64_t uploadedPixels = 0;
};

}  // namespace engine
