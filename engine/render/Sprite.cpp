#include "engine/render/Sprite.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/PngFile.h"

namespace engine {

namespace {

bool AllOpaque(const std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return !rgba.empty();
}

}  // namespace

void Sprite::MarkChanged(int x, int y, int w, int h) {
    ++version;
    int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
    int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
    if (x1 <= x0 || y1 <= y0) return;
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
    sourcePath.clear();
    opaque = false;
    return pixels;
}

void Sprite::ReleasePixels() {
    if (sourcePath.empty() || !resident) return;
    std::vector<uint8_t>().swap(pixels);
    resident = false;
}

void Sprite::ReadPixels(const std::vector<Sprite*>& sprites) {
    std::vector<Sprite*> pending;
    for (Sprite* s : sprites)
        if (s && s->PixelsPending()) pending.push_back(s);
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    if (pending.empty()) return;

    struct Read {
        std::vector<uint8_t> pixels;
        std::string error;
        bool ok = false;
        bool opaque = false;
    };
    std::vector<Read> reads(pending.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < pending.size();) {
            const Sprite& s = *pending[i];
            reads[i].ok = ReadPngRgba(s.sourcePath, s.width, s.height, reads[i].pixels, reads[i].error);
            reads[i].opaque = reads[i].ok && AllOpaque(reads[i].pixels);
        }
    };
    size_t threads = std::min<size_t>({pending.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
    }

    for (size_t i = 0; i < pending.size(); ++i) {
        Sprite& s = *pending[i];
        if (reads[i].ok) {
            s.pixels = std::move(reads[i].pixels);
            s.opaque = reads[i].opaque;
        } else {
            Log::Error("Sprite: cannot read the image " + s.sourcePath + ": " + reads[i].error +
                       "; it is drawn transparent");
            s.pixels.assign(static_cast<size_t>(s.width) * s.height * 4, 0);
            s.sourcePath.clear();  // not read again
            s.opaque = false;
        }
        s.resident = true;
    }
}

}  // namespace engine
