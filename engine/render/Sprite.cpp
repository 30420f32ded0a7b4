/*
 * Moves a sprite's pixels between its PNG file, the decoder threads and the sprite, and keeps the
 * rectangle changed since the last upload. A read has two halves: StartReads gives each sprite a
 * slot in a shared PixelReads and submits the decoding, then FinishRead waits for that batch and
 * moves the slot's result into the sprite. Foreground and background reads share both halves, and
 * a non-null `reading` keeps a sprite from being submitted twice. Decoder threads touch only the
 * slots, so sprite fields need no lock.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/DecoderPool.h"
#include "engine/render/PngFile.h"

namespace engine {

namespace {

bool AllOpaque(const std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    // An image without pixels does not count as opaque.
    return !rgba.empty();
}

}  // namespace

void Sprite::MarkChanged(int x, int y, int w, int h) {
    ++version;
    // Clamped to the image: on a 10x10 sprite, (8, 8, 5, 5) becomes x and y from 8 to 10. The
    // version has gone up even when nothing is left of the rectangle.
    int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
    int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
    if (x1 <= x0 || y1 <= y0) return;
    // One rectangle covers both changes and whatever lies between: {0, 0, 2, 2} and then {8, 8, 2,
    // 2} give {0, 0, 10, 10}.
    if (!changed.Empty()) {
        x0 = std::min(x0, changed.x);
        y0 = std::min(y0, changed.y);
        x1 = std::max(x1, changed.x + changed.width);
        y1 = std::max(y1, changed.y + changed.height);
    }
    changed = {x0, y0, x1 - x0, y1 - y0};
}

Sprite::Area Sprite::TakeChanged() { return std::exchange(changed, Area{}); }

std::shared_ptr<Sprite> Sprite::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    auto s = std::make_shared<Sprite>();
    // Negative sizes are refused before the cast, which would turn them into huge ones; the cast
    // makes the product size_t, so it does not overflow int.
    if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    s->width = width;
    s->height = height;
    s->pixels = std::move(rgba);
    s->opaque = AllOpaque(s->pixels);
    return s;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& pngPath, std::string& error) {
    int w = 0, h = 0;
    std::string detail;
    if (!ReadPngSize(pngPath, w, h, detail)) {
        error = "cannot read the image " + pngPath + ": " + detail;
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->width = w;
    sprite->height = h;
    sprite->sourcePath = pngPath;
    sprite->resident = false;
    sprite->name = pngPath;
    return sprite;
}

const std::vector<uint8_t>& Sprite::Pixels() const {
    if (PixelsPending()) ReadPixels({const_cast<Sprite*>(this)});
    return pixels;
}

std::vector<uint8_t>& Sprite::MutablePixels() {
    Pixels();
    // Only after Pixels(): without a path nothing counts as pending, and the caller would get an
    // empty buffer.
    sourcePath.clear();
    opaque = false;
    return pixels;
}

void Sprite::ReleasePixels() {
    if (sourcePath.empty() || !resident) return;
    // Swapping with an empty vector frees the memory; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pixels);
    // Zeroed as it is returned, so that the destructor does not give the same bytes back again.
    ReturnPngPixels(std::exchange(budgetedBytes, 0));
    resident = false;
}

// One file's read, filled in on a decoder thread: it holds copies of what it needs, never the sprite.
struct PixelRead {
    std::string path;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    bool ok = false;
    bool opaque = false;
};

struct PixelReads {
    std::shared_ptr<std::vector<PixelRead>> files;  // shared with the batch's task, which may outlive the sprites
    std::shared_ptr<DecoderPool::Batch> batch;
};

namespace {

// Atomic because decoder threads load it while the main thread may exchange it.
std::atomic<Sprite::PixelDecoder> decoder{&ReadPngRgba};

// Whatever goes wrong, even an exception, is the file's error: the sprite is then drawn transparent.
void Decode(PixelRead& read) noexcept {
    try {
        read.ok = decoder.load()(read.path, read.width, read.height, read.pixels, read.error);
    } catch (const std::exception& e) {
        read.ok = false;
        read.error = e.what();
    } catch (...) {
        read.ok = false;
        read.error = "unknown error";
    }
    if (!read.ok) std::vector<uint8_t>().swap(read.pixels);
    read.opaque = read.ok && AllOpaque(read.pixels);
}

}  // namespace

// Expects pending sprites, each once and with no read in flight: a second slot would replace the
// first in readingSlot, and the first slot's pixels would never be collected.
std::shared_ptr<PixelReads> Sprite::StartReads(const std::vector<Sprite*>& sprites) {
    auto reads = std::make_shared<PixelReads>();
    reads->files = std::make_shared<std::vector<PixelRead>>(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        PixelRead& file = (*reads->files)[i];
        file.path = sprites[i]->sourcePath;
        file.width = sprites[i]->width;
        file.height = sprites[i]->height;
        sprites[i]->reading = reads;
        sprites[i]->readingSlot = i;
    }
    reads->batch = DecoderPool::Shared().Submit(sprites.size(), [files = reads->files](size_t i) {
        Decode((*files)[i]);
    });
    return reads;
}

void Sprite::FinishRead() {
    if (!reading) return;
    std::shared_ptr<PixelReads> reads = std::exchange(reading, nullptr);
    // Waits for the whole batch, not only for this sprite's file.
    reads->batch->Wait();  // its tasks never throw
    PixelRead& file = (*reads->files)[readingSlot];
    if (file.ok) {
        pixels = std::move(file.pixels);
        budgetedBytes = pixels.size();
        opaque = file.opaque;
    } else {
        Log::Error("Sprite: cannot read the image " + sourcePath + ": " + file.error + "; it is drawn transparent");
        // One transparent pixel, stretched where the image would be, rather than a full-size buffer.
        width = height = 1;
        pixels.assign(4, 0);
        sourcePath.clear();  // not read again
        opaque = false;
    }
    resident = true;
}

Sprite::~Sprite() {
    // The slot's pixels never reached budgetedBytes, so they are returned here by their own size.
    if (reading) {  // a read still in flight took its pixels from the budget as well
        reading->batch->Wait();
        const PixelRead& file = (*reading->files)[readingSlot];
        if (file.ok) ReturnPngPixels(file.pixels.size());
    }
    ReturnPngPixels(std::exchange(budgetedBytes, 0));
}

void Sprite::ReadPixels(const std::vector<Sprite*>& sprites) {
    std::vector<Sprite*> pending;
    for (Sprite* s : sprites)
        if (s && s->PixelsPending()) pending.push_back(s);
    // Sorting by address puts duplicates side by side for unique: A, B, A becomes A, A, B and then
    // A, B.
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    if (pending.empty()) return;

    // Those already being read in the background are waited for, not read again.
    std::vector<Sprite*> fresh;
    for (Sprite* s : pending)
        if (!s->reading) fresh.push_back(s);
    if (!fresh.empty()) StartReads(fresh);
    for (Sprite* s : pending) s->FinishRead();
}

Sprite::BackgroundRead Sprite::ReadPixelsInBackground(const std::vector<std::shared_ptr<Sprite>>& sprites) {
    BackgroundRead read;
    for (const auto& s : sprites)
        if (s && s->PixelsPending() && !s->reading) read.sprites.push_back(s);
    std::sort(read.sprites.begin(), read.sprites.end());
    read.sprites.erase(std::unique(read.sprites.begin(), read.sprites.end()), read.sprites.end());
    if (read.sprites.empty()) return read;
    std::vector<Sprite*> fresh;
    for (const auto& s : read.sprites) fresh.push_back(s.get());
    read.reads = StartReads(fresh);
    return read;
}

Sprite::PixelDecoder Sprite::SetPixelDecoder(PixelDecoder replacement) { return decoder.exchange(replacement); }

bool Sprite::BackgroundRead::Done() const { return !reads || reads->batch->Done(); }

void Sprite::BackgroundRead::Collect() {
    // A sprite may have taken its pixels already, or have been released and be in a newer batch;
    // neither is this handle's to finish.
    for (const auto& s : sprites)
        if (s->reading == reads) s->FinishRead();
    sprites.clear();
    reads.reset();
}

}  // namespace engine
