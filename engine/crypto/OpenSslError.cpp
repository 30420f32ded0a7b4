/*
 * Drains the calling thread's OpenSSL error queue, oldest entry first, and joins the texts with ";
 * " into one message.
 */
#include "engine/crypto/OpenSslError.h"

#include <openssl/err.h>

namespace engine::crypto_detail {

std::string TakeOpenSslErrors() {
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text.empty() ? "no OpenSSL error detail" : text;
}

}  // namespace engine::crypto_detail
