#pragma once
// Shared set-up of the fuzz targets: a quiet log, and a scratch folder for the files a target reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Drops every log line (a target logs an error for most inputs; printing them would slow the run).
void QuietLog();

// A fresh folder under the temporary folder, created once per process.
const std::string& ScratchDir();

// Replaces `path` with exactly `bytes`.
void WriteFile(const std::string& path, std::string_view bytes);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
