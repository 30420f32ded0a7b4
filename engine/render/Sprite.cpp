#include "engine/render/Sprite.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Larger images are refused: their pixels alone would take a gigabyte.
constexpr png_uint_32 kLargestSide = 16384;

bool ReadHeader(const std::string& path, int& width, int& height, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_file(&image, path.c_str()) != 0;
    if (!ok) {
        error = image.message;
    } else if (image.width > kLargestSide || image.height > kLargestSide) {
        error = "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels, more than " + std::to_string(kLargestSide) + " on a side";
        ok = false;
    } else {
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
    }
    png_image_free(&image);
    return ok;
}

// Safe on any thread: touches nothing but its arguments.
bool ReadRgba(const std::string& path, int width, int height, std::vector<uint8_t>& out, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
        error = "its size changed since it was loaded";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    try {
        out.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::exception& e) {
        error = e.what();
        png_image_free(&image);
        return false;
    }
    bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;  // frees the image
    if (!ok) {
        error = image.message;
        png_image_free(&image);
        std::vector<uint8_t>().swap(out);
    }
    return ok;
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
    return s;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& pngPath, std::string& error) {
    int w = 0, h = 0;
    std::string detail;
    if (!ReadHeader(pngPath, w, h, detail)) {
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
    if (PixelsPending()) const_cast<Sprite*>(this)->ReadPixels({const_cast<Sprite*>(this)});
    return pixels;
}

std::vector<uint8_t>& Sprite::MutablePixels() {
    Pixels();
    sourcePath.clear();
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
    };
    std::vector<Read> reads(pending.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < pending.size();) {
            const Sprite& s = *pending[i];
            reads[i].ok = ReadRgba(s.sourcePath, s.width, s.height, reads[i].pixels, reads[i].error);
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
        } else {
            Log::Error("Sprite: cannot read the image " + s.sourcePath + ": " + reads[i].error +
                       "; it is drawn transparent");
            s.pixels.assign(static_cast<size_t>(s.width) * s.height * 4, 0);
            s.sourcePath.clear();  // not read again
        }
        s.resident = true;
    }
}

}  // namespace engine
