#pragma once
// Text from outside (a server's message, a file's contents, a name given on the command line) as it may be
// written into one log line: control characters escaped (EscapeControl) and cut to a bounded length, so that
// it can neither forge lines nor flood the log.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Outside text longer than this is cut, with the number of bytes left out.
constexpr std::size_t MaxLoggedOutsideBytes = 2048;

// `text` escaped; when it holds more than `limit` bytes, its first `limit` bytes (ending on a whole UTF-8
// character) followed by " [... N more bytes]", N counting the bytes of `text` left out.
std::string OutsideText(std::string_view text, std::size_t limit = MaxLoggedOutsideBytes);

}  // namespace engine
