/*
 * Fills a buffer from the kernel's random source and writes it as hexadecimal; asking for zero
 * bytes gives an empty string.
 */
#include "sdk/SecureRandom.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/random.h>
#include <vector>

namespace sdk {

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    size_t done = 0;
    while (done < bytes) {
        // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the
        // loop continues from what is already filled.
        ssize_t n = getrandom(buffer.data() + done, bytes - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "fatal: no random source for tokens\n");
            std::abort();
        }
        done += static_cast<size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : buffer) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}  // namespace sdk
