#pragma once
// PNG files read and written through libpng's simplified interface, as 8-bit RGBA with rows from the top.
// Each call touches nothing but its arguments, so any thread may make it. (SavePng is declared with
// PixelImage in RenderBackend.h.)
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Images larger than this on a side are refused: their pixels alone would take a gigabyte.
constexpr int kLargestPngSide = 16384;

// The size of the image in the file; false with libpng's message, or when it is larger than kLargestPngSide.
bool ReadPngSize(const std::string& path, int& width, int& height, std::string& error);
// Its pixels, when it still has the size given (a file changed since its size was read is refused).
bool ReadPngRgba(const std::string& path, int width, int height, std::vector<uint8_t>& out, std::string& error);

}  // namespace engine
