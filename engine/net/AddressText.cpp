#include "engine/net/AddressText.h"

#include "engine/core/LogText.h"

namespace engine {

std::string AddressForLog(std::string_view address) {
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    std::string out(address.substr(0, start));
    std::string_view rest = address.substr(start);
    rest = rest.substr(0, rest.find_first_of("?#"));
    // Without "://" nothing tells where user information would end ("HTTPS//user:pw@host", "mailto:x@y"):
    // everything up to the last "@" goes.
    const size_t authorityEnd = scheme == std::string_view::npos ? rest.size() : std::min(rest.find('/'), rest.size());
    const size_t at = rest.substr(0, authorityEnd).rfind('@');
    if (at != std::string_view::npos) rest.remove_prefix(at + 1);
    out += rest;
    return OutsideText(out);
}

}  // namespace engine
