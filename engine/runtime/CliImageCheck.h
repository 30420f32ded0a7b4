#pragma once
// A structural check of a CLI (PE/ECMA-335) image, made before the runtime opens one: the runtime trusts the
// image's headers and can end the process on a damaged one. It reads only the headers: the DOS and PE
// headers, the section table, the CLI header, the metadata root with its stream headers and the table stream's
// header with its row counts. Everything it reads must lie inside the image; nothing is changed.
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Largest image the runtime is given (the largest supplement, the core library, is about 4 MiB).
constexpr std::size_t MaxCliImageBytes = 64u << 20;

// Empty when the headers are sound; otherwise what is wrong.
std::string CheckCliImage(std::span<const std::uint8_t> image);

}  // namespace engine
