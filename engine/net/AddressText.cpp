#include "engine/net/AddressText.h"

#include "engine/core/Log.h"

namespace engine {

std::string AddressForLog(std::string_view address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return EscapeControl(address);
    std::string out(address.substr(0, scheme + 3));
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t authorityEnd = std::min(rest.find('/'), rest.size());
    const size_t at = rest.substr(0, authorityEnd).rfind('@');
    if (at != std::string_view::npos) rest.remove_prefix(at + 1);
    out += rest;
    return EscapeControl(out);
}

}  // namespace engine
