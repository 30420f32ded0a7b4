#include "engine/core/LogText.h"

#include "engine/core/Log.h"

namespace engine {

std::string OutsideText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return EscapeControl(text);
    std::size_t kept = limit;
    // Back off over continuation bytes (10xxxxxx) so that no character is split.
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
    return EscapeControl(text.substr(0, kept)) + " [... " + std::to_string(text.size() - kept) + " more bytes]";
}

}  // namespace engine
