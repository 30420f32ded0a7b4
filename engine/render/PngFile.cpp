/*
 * Reads and writes PNG files through libpng's png_image, with one atomic count for the whole
 * process limiting the pixel bytes handed out. Reading takes two calls: ReadPngSize checks the
 * header against the limits, then ReadPngRgba opens the file again, compares the size and takes
 * the bytes from the budget before it allocates. If it fails after that it gives them back itself;
 * if it succeeds, the caller owes them to ReturnPngPixels.
 */
#include "engine/render/PngFile.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/render/RenderBackend.h"

namespace engine {

namespace {

// Opens the file and reads its header into `image`; on failure `image` is freed and `error` says why.
bool BeginRead(const std::string& path, png_image& image, std::string& error) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    // On success libpng's read state stays open in `image`: the caller has to finish the read or
    // free it.
    if (png_image_begin_read_from_file(&image, path.c_str())) return true;
    error = image.message;
    png_image_free(&image);
    return false;
}

std::atomic<size_t> pixelBytesHeld{0};

// Takes `bytes` from the budget of pixels held at once; false, taking nothing, when they do not fit.
bool TakePixelBytes(size_t bytes) {
    size_t held = pixelBytesHeld.load();
    // A failed exchange loads the newest count into `held`, so the limit is checked again before
    // the next try.
    do {
        // Compares with what is left, since held + bytes could overflow; the min keeps the
        // subtraction from wrapping below zero. With 192 MiB held, 64 MiB are left: a 4096 x 4096
        // image just fits, a larger request does not.
        if (bytes > kPngPixelBudgetBytes - std::min(held, kPngPixelBudgetBytes)) return false;
    } while (!pixelBytesHeld.compare_exchange_weak(held, held + bytes));
    return true;
}

}  // namespace

void ReturnPngPixels(size_t bytes) { pixelBytesHeld.fetch_sub(std::min(bytes, pixelBytesHeld.load())); }

size_t PngPixelBytesHeld() { return pixelBytesHeld.load(); }

bool ReadPngSize(const std::string& path, int& width, int& height, std::string& error) {
    png_image image;
    if (!BeginRead(path, image, error)) return false;
    png_image_free(&image);  // the header's fields stay
    const png_uint_32 largest = static_cast<png_uint_32>(kLargestPngSide);
    // Compared while still unsigned, before the conversion to int below.
    if (image.width > largest || image.height > largest) {
        error = "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels, more than " + std::to_string(kLargestPngSide) + " on a side";
        return false;
    }
    // Both limits apply: 16384 x 1024 is exactly 16,777,216 pixels and passes, 16384 x 1025 is
    // refused although its sides are allowed.
    if (static_cast<long long>(image.width) * image.height > kLargestPngPixels) {
        error = "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels, more than the " + std::to_string(kLargestPngPixels) + " (4096 x 4096) an image may have";
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool ReadPngRgba(const std::string& path, int width, int height, std::vector<uint8_t>& out, std::string& error) {
    png_image image;
    if (!BeginRead(path, image, error)) return false;
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
        error = "its size changed since it was loaded";
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works out the bytes per pixel from the format: 100 x 50 in
    // RGBA gives 20,000.
    image.format = PNG_FORMAT_RGBA;
    const size_t bytes = PNG_IMAGE_SIZE(image);
    // The pixel limit is tested first, so an image refused for it takes nothing from the budget.
    if (static_cast<long long>(image.width) * image.height > kLargestPngPixels || !TakePixelBytes(bytes)) {
        error = "its pixels would take the images held at once past " + std::to_string(kPngPixelBudgetBytes >> 20) +
                " MiB";
        png_image_free(&image);
        return false;
    }
    try {
        out.resize(bytes);
    } catch (const std::exception& e) {
        error = e.what();
        png_image_free(&image);
        ReturnPngPixels(bytes);
        return false;
    }
    // A row stride of 0 means rows packed without gaps, from the top.
    bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;  // frees the image
    if (!ok) {
        error = image.message;
        png_image_free(&image);
        // Swapping with an empty vector frees the memory; clear would keep it allocated while the
        // budget counts it as returned.
        std::vector<uint8_t>().swap(out);
        ReturnPngPixels(bytes);
    }
    return ok;
}

bool SavePng(const PixelImage& image, const std::string& path, std::string& error) {
    // libpng will read width * height * 4 bytes from the buffer, so one of any other length is
    // refused.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = "the image is empty";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        error = "cannot write " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace engine
