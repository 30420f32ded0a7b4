#pragma once
// UTF-8 decoding for text labels. Malformed bytes decode as U+FFFD, one per bad byte, so nothing is dropped
// silently and decoding never fails.
#include <string>
#include <string_view>

namespace engine::text {

std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine::text
