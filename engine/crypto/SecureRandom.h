#pragma once
// Bytes from the operating system's cryptographic generator (OpenSSL RAND_bytes), for keys and nonces.
#include "engine/crypto/CryptoResult.h"

namespace engine {

CryptoResult<ByteBuffer> SecureRandomBytes(std::size_t count);

}  // namespace engine
