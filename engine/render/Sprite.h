#pragma once
// A sprite: an RGBA image with a pivot. Loaded from PNG files by address ("sprites/food" reads
// content/sprites/food.png); an optional sidecar document content/sprites/food.sprite.json,
// {"type": "SpriteSettings", "pivot": [x, y], "pixelsPerUnit": n}, sets the pivot and the world size.
// The renderer uploads the pixels on first use and again after MarkChanged. Sprites are always held by
// shared_ptr (the renderer keeps their textures while they live).
//
// A sprite read from a file knows its size at once and reads its pixels when they are first asked for (the
// renderer reads those a frame needs together, on the decoder pool's threads); once they are in a texture that
// keeps its own copy they are dropped, and read again should anyone ask. A file whose pixels cannot be read logs one
// error naming it, and the sprite stays transparent (one transparent pixel, stretched). Changing the pixels
// (MutablePixels) makes them the
// sprite's own: they are then never dropped.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct PixelReads;

class Sprite : public std::enable_shared_from_this<Sprite> {
public:
    // `rgba`: width * height * 4 bytes, rows from the top.
    static std::shared_ptr<Sprite> FromPixels(int width, int height, std::vector<uint8_t> rgba);
    ~Sprite();
    // A PNG file (without sidecar); none with a message when it is missing or not a PNG image. Only its header
    // is read here.
    static std::shared_ptr<Sprite> LoadFile(const std::string& pngPath, std::string& error);
    // Registers the asset loader for sprites by address.
    static void RegisterLoader();

    int Width() const { return width; }
    int Height() const { return height; }
    float Aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
    // Reads them from the file first where they are not in memory. Main thread only.
    const std::vector<uint8_t>& Pixels() const;
    std::vector<uint8_t>& MutablePixels();
    // Whether Pixels() would have to read the file.
    bool PixelsPending() const { return !sourcePath.empty() && !resident; }
    // Drops the pixels of a sprite read from a file (a texture holds them); a no-op for any other sprite.
    void ReleasePixels();
    // Reads the pending pixels of these sprites, several at a time on the decoder pool (the calling thread
    // helps), and returns when they are in. Main thread only.
    static void ReadPixels(const std::vector<Sprite*>& sprites);

    // Pixels being read in the background, from ReadPixelsInBackground.
    class BackgroundRead {
    public:
        BackgroundRead() = default;
        // Whether every read has finished (Collect would not wait).
        bool Done() const;
        // Waits for the reads and gives each sprite its pixels (or logs why it cannot be read). Main thread only.
        // Optional: a sprite whose pixels are asked for first (Pixels, ReadPixels, a frame) takes them itself.
        void Collect();

    private:
        friend class Sprite;
        std::vector<std::shared_ptr<Sprite>> sprites;
        std::shared_ptr<PixelReads> reads;
    };
    // Starts reading the pending pixels of these sprites on the decoder pool and returns at once, so that the
    // main thread can do other work meanwhile (open the window). Main thread only.
    static BackgroundRead ReadPixelsInBackground(const std::vector<std::shared_ptr<Sprite>>& sprites);
    // What reads a file's pixels on the decoder threads (ReadPngRgba); tests replace it while no read is in
    // flight. Returns the one it replaces.
    using PixelDecoder = bool (*)(const std::string& path, int width, int height, std::vector<uint8_t>& rgba,
                                  std::string& error);
    static PixelDecoder SetPixelDecoder(PixelDecoder decoder);
    // Call after changing the pixels so that the renderer uploads them again.
    void MarkChanged() { MarkChanged(0, 0, width, height); }
    // The same after changing only the rectangle at (x, y), rows from the top: the renderer uploads only the
    // rectangle around what changed since its last upload.
    void MarkChanged(int x, int y, int w, int h);
    uint64_t Version() const { return version; }
    // Whether every pixel is fully opaque, as found when the pixels were decoded or given (false before, and
    // once MutablePixels has handed them out to be changed).
    bool IsOpaque() const { return opaque; }
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
        bool Empty() const { return width <= 0 || height <= 0; }
    };
    // What changed since the last call (empty when nothing did), forgotten by the call: for the renderer.
    Area TakeChanged();

    std::string name;               // the address, for messages
    glm::vec2 pivot{0.5f, 0.5f};    // fraction of the image from its bottom-left corner
    float pixelsPerUnit = 100.0f;   // size in the world: pixels / pixelsPerUnit

private:
    int width = 0, height = 0;
    std::string sourcePath;  // the PNG the pixels come from; empty once they are the sprite's own
    mutable std::vector<uint8_t> pixels;
    mutable bool resident = true;
    // A read in flight on the decoder pool, and this sprite's place in it.
    std::shared_ptr<PixelReads> reading;
    size_t readingSlot = 0;
    mutable size_t budgetedBytes = 0;  // of the pixels read from the file, to give back to the budget
    mutable bool opaque = false;
    uint64_t version = 1;
    Area changed;

    static std::shared_ptr<PixelReads> StartReads(const std::vector<Sprite*>& sprites);
    // Waits for the sprite's read in flight and takes what it gave.
    void FinishRead();
};

// The sidecar document of a sprite.
struct SpriteSettings {
    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    static void RegisterType();
};

}  // namespace engine
