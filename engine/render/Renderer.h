#pragma once
// Draws each frame, in the frame loop's drawing phase: clears to the main camera's background, draws the
// world drawables through the main camera farthest first (by the distance of their sort point along the
// view), then every screen-space canvas over it (see Drawable.h). Textured quads seen in perspective are
// cut into a grid so that the affine texture mapping of the back end stays close to the true one; quads
// are clipped at the camera's near plane.
//
// A frame whose draw list (the batches of triangles with their vertices, colours and textures, the clear
// colour and the screen's size) equals the last drawn frame's, and in which no texture was made or changed,
// is not drawn at all: the screen keeps the last drawn frame. Over a back end that keeps the last frame, a frame
// that differs is drawn only where it differs (see FrameDamage.h), unless that is most of the screen. Comparing
// what would be drawn sees every change, however it was made (fields are written directly all over the game), at
// the cost of building the list, which is small beside drawing it.
//
// Nothing drawn before an opaque screen quad over the whole screen (at full alpha, of a texture without
// transparent pixels or of a plain colour) is sent: it could not be seen. Runs of triangles that nothing shows
// through are drawn without blending, and textures shown one image pixel per screen pixel are sampled nearest
// (the same pixels, for less work).
//
// One renderer is installed at a time: Window::Open installs one over SDL, tests install one over the
// null back end. The frame is shown by the caller (Window's loop presents after Engine::Step when the frame
// was drawn), so pixels can be read after a step and before the next one.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class FontLibrary;
class GameObject;
class Sprite;

class Renderer {
public:
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int drawables = 0;
        int culledTexts = 0;
        // Whether the frame was sent to the back end (false: it equals the last drawn one).
        bool drawn = false;
        // Drawn in parts over the last frame (a back end that keeps it): how many, and their pixels. 0: drawn
        // whole, or not at all.
        int redrawnAreas = 0;
        int64_t redrawnPixels = 0;
    };

    explicit Renderer(std::unique_ptr<RenderBackend> backend);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Makes a renderer over `backend` the one that draws each frame; replaces an installed one. Without a
    // back end (yet) its frames only prepare: the sprites they would draw are read from their files, and
    // glyphs rasterised, so that the frame after SetBackend has them; nothing is drawn or uploaded.
    static Renderer& Install(std::unique_ptr<RenderBackend> backend);
    // Gives a renderer without one its back end.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    bool HasBackend() const;
    static void Uninstall();
    // The installed renderer, or none.
    static Renderer* Current();

    // The interface layer sits above drawing and installs these with its first canvas and canvas group: the roots
    // drawn in screen space, in drawing order (appended to `out`), and an object's opacity. Until then nothing is
    // drawn in screen space and everything is opaque.
    static void SetScreenRootsHook(void (*roots)(std::vector<const GameObject*>& out));
    static void SetOpacityHook(float (*opacity)(const GameObject& object));

    // Draws the frame (the frame loop calls this; tests may too).
    void DrawFrame();
    // The next frame is drawn whether or not it changed: the window was exposed, or its pixels (and, with
    // `texturesLost`, its textures: they are made again from their sprites) were lost.
    void Invalidate(bool texturesLost = false);
    RenderBackend& Backend();
    FontLibrary& Fonts();
    // The pixels of the frame drawn last; false with the null back end.
    bool ReadPixels(PixelImage& out);
    // Saves the frame drawn last as PNG.
    bool SaveScreenshot(const std::string& path, std::string& error);
    const Stats& LastFrame() const;
    // The back end's texture for a sprite, uploaded on first use and again after the sprite changed.
    TextureId TextureFor(Sprite& sprite);

    struct Impl;  // internal to Renderer.cpp

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
