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
    bool KeepsLastFrame() const override { return keepsFrame; }
    void ClearArea(glm::vec4 color, const PixelArea& area) override;
    void DrawTriangles(TextureId texture, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                       DrawState state) override;
    void Idle() override;
    bool ReadPixels(PixelImage& out) override;
    void Present() override;

    SDL_Renderer* Renderer() const { return renderer; }
    // Draws a clear and a blended, linearly sampled textured triangle (the pairing every draw may fall back on)
    // and presents it, to a window not yet shown: the driver's first compilation and buffers (about 40 ms with
    // Mesa's llvmpipe and an empty shader cache) are made then, not in the first frame the player waits for.
    static void WarmUp(SDL_Renderer* renderer);
    // On SDL's GL renderer: whether the driver has made `state` ready (see `ready` below). Elsewhere always.
    bool IsReady(DrawState state) const { return !gl || ready[Index(state)]; }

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

    // On SDL's GL renderer every draw is textured: plain colours are drawn with one white pixel, so that the
    // driver compiles one kind of draw less (about 25 ms with Mesa's llvmpipe and an empty shader cache).
    bool gl = false;
    Texture white{};
    void (*glEnable)(unsigned) = nullptr;  // GL's, through SDL
    // SDL's GL renderer turns texturing off when it uploads a texture or changes its scale mode, at once and
    // not in its queue of draws, and records it as still on: the textured draws after it would come out as
    // plain colour. So the queue runs before each upload, and texturing is turned on again after it (every
    // draw being textured, SDL's record says on). Other renderers: plain colours are drawn untextured, and the
    // first textured draw after an upload follows an untextured one of no pixels, which sets the record right.
    void BeforeUpload();
    void AfterUpload();
    bool texturingStale = false;
    bool drawBlend = true;  // SDL's blend mode for untextured draws

    // The pairings of blending and sampling the GL driver has made ready. The window's warm-up made blended
    // and linear ready, the most general: a draw asking for a pairing not yet ready is drawn blended and
    // linear instead, which shows the same pixels (the renderer asks for opaque only where nothing shows
    // through, for nearest only where image pixels fall on screen pixels). The others are made ready one a
    // frame from the second frame on, by a draw of no visible pixel before the frame's clear (or on a frame
    // not drawn), so that their compilation (10 to 30 ms each with an empty shader cache) is not spent
    // before the first frame is shown.
    static int Index(DrawState s) { return (s.blend ? 0 : 2) + (s.nearest ? 1 : 0); }
    bool ready[4] = {true, true, true, true};
    int clears = 0;
    // Draws the warming triangle at `at` (SDL's pixels, y down) in the first pairing not yet ready.
    void WarmOnePairing(glm::vec2 at = {0, 0});
    // Draws it in pairing `i` (as Index gives it), which is then ready.
    void Warm(int i, glm::vec2 at);

    // Mesa's software rasterisers copy the frame to the window (GLX over X11) or draw into one buffer (EGL's
    // offscreen surfaces): the next frame begins over the last. Learnt at the first Clear, with GL current.
    bool keepsFrame = false;
    bool clipped = false;  // SDL's clip rectangle is set (a part being redrawn)
    void Unclip();
    void ApplyState(Texture& t, DrawState state);
};

}  // namespace engine
