#pragma once
// The SDL2 drawing back end over an SDL_Renderer (hardware, or SDL's software renderer). It does not own
// the renderer.
#include <unordered_map>

#include "engine/render/RenderBackend.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlBackend : public RenderBackend {
public:
    explicit SdlBackend(SDL_Renderer* renderer);
    ~SdlBackend() override;

    TextureId CreateTexture(int width, int height, const uint8_t* rgba) override;
    void UpdateTexture(TextureId texture, const uint8_t* rgba) override;
    void UpdateTextureArea(TextureId texture, int x, int y, int width, int height, const uint8_t* rgba,
                           int pitch) override;
    void DestroyTexture(TextureId texture) override;
    glm::ivec2 OutputSize() const override;
    void Clear(glm::vec4 color) override;
    void DrawTriangles(TextureId texture, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                       DrawState state) override;
    bool ReadPixels(PixelImage& out) override;
    void Present() override;

    SDL_Renderer* Renderer() const { return renderer; }

private:
    struct Texture {
        SDL_Texture* texture;
        int width, height;
        DrawState state;  // the texture's blend and scale modes in SDL
    };
    SDL_Renderer* renderer;
    std::unordered_map<TextureId, Texture> textures;
    TextureId next = 1;
    std::vector<float> xy, uv;
    std::vector<uint8_t> colors;  // SDL_Color bytes
    // SDL's GL renderer turns texturing off when it uploads a texture or changes its scale mode, at once and not in its queue of draws,
    // and records it as still on. With GL's fixed pipeline the textured draws queued before an upload, and
    // those after it, would come out as plain colour. So the queue runs before each upload, and the next
    // textured draw is preceded by an untextured one, which sets the record right.
    void BeforeUpload();
    bool texturingStale = false;
    bool drawBlend = true;  // SDL's blend mode for untextured draws
};

}  // namespace engine
