/*
 * Reads and writes PNG files through libpng's png_image calls. Reading goes in two steps: the
 * caller asks for the size, then passes it back to get the pixels, and the file is opened afresh
 * each time. A failure comes back as false with the reason in `error`, after libpng's state for
 * that image has been freed.
 */
#include "engine/render/PngFile.h"

#include <png.h>

#include <exception>

#include "engine/render/RenderBackend.h"

namespace engine {

namespace {

// Opens the file and reads its header into `image`; on failure `image` is freed and `error` says why.
bool BeginRead(const std::string& path, png_image& image, std::string& error) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str())) return true;
    error = image.message;
    png_image_free(&image);
    return false;
}

}  // namespace

bool ReadPngSize(const std::string& path, int& width, int& height, std::string& error) {
    png_image image;
    if (!BeginRead(path, image, error)) return false;
    png_image_free(&image);  // the header's fields stay
    const png_uint_32 largest = static_cast<png_uint_32>(kLargestPngSide);
    // Compared while still unsigned and before the outputs are set, so a refused image leaves
    // `width` and `height` as they were.
    if (image.width > largest || image.height > largest) {
        error = "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels, more than " + std::to_string(kLargestPngSide) + " on a side";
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
    // Must be set before PNG_IMAGE_SIZE, which works out the byte count from it: 10 x 5 pixels of
    // four bytes make 200.
    image.format = PNG_FORMAT_RGBA;
    try {
        out.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::exception& e) {
        // A resize that cannot get its memory throws; it is caught here because libpng still holds
        // the opened file.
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

bool SavePng(const PixelImage& image, const std::string& path, std::string& error) {
    // libpng is given no buffer length, so the byte count must match exactly. The sides are
    // widened first so that their product cannot overflow an int.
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
