#pragma once
#include <string>
#include <string_view>

namespace sdk {

// SHA-256 of `text` as lower-case hexadecimal.
std::string Sha256Hex(std::string_view text);

}  // namespace sdk
