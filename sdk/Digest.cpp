/*
 * Hashes text with OpenSSL's one-call digest and writes each byte as two hex digits, high half
 * first, so 32 bytes become 64 characters. A failing digest throws.
 */
#include "sdk/Digest.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace sdk {

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace sdk
