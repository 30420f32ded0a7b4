/*
 * Fills a new buffer from RAND_bytes, or returns a failure message; a count of zero gives an empty
 * buffer.
 */
#include "engine/crypto/SecureRandom.h"

#include <climits>
#include <openssl/err.h>
#include <openssl/rand.h>

#include "engine/crypto/OpenSslError.h"

namespace engine {

CryptoResult<ByteBuffer> SecureRandomBytes(std::size_t count) {
    using Result = CryptoResult<ByteBuffer>;
    // RAND_bytes takes an int length, so larger counts are refused before the cast below.
    if (count > INT_MAX) return Result::Failure("secure random: " + std::to_string(count) + " bytes is too many");
    ERR_clear_error();
    ByteBuffer out(count);
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)
        return Result::Failure("secure random: " + crypto_detail::TakeOpenSslErrors());
    return Result::Success(std::move(out));
}

}  // namespace engine
