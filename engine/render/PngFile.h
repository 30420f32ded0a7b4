#pragma once
// PNG files read and written through libpng's simplified interface, as 8-bit RGBA with rows from the top.
// Each call touches nothing but its arguments, so any thread may make it. (SavePng is declared with
// PixelImage in RenderBackend.h.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Images larger than this on a side, or with more pixels than 4096 x 4096 (64 MiB of RGBA), are refused.
constexpr int kLargestPngSide = 16384;
constexpr long long kLargestPngPixels = 4096LL * 4096;
// The most bytes of pixels that ReadPngRgba hands out and that are not yet given back (ReturnPngPixels): what
// all the images read hold at once (every picture of the game together takes about half of it).
constexpr size_t kPngPixelBudgetBytes = size_t{256} << 20;

// The size of the image in the file; false with libpng's message, or when it is larger than the limits above.
bool ReadPngSize(const std::string& path, int& width, int& height, std::string& error);
// Its pixels, when it still has the size given (a file changed since its size was read is refused) and they fit
// in what is left of the budget; the caller gives their bytes back with ReturnPngPixels once it drops them.
bool ReadPngRgba(const std::string& path, int width, int height, std::vector<uint8_t>& out, std::string& error);
void ReturnPngPixels(size_t bytes);
// The bytes of pixels handed out and not given back.
size_t PngPixelBytesHeld();

}  // namespace engine
