#pragma once
// HMAC-SHA256 (RFC 2104) through OpenSSL EVP. Any key length is accepted, an empty key included.
#include "engine/crypto/Sha256.h"

namespace engine {

CryptoResult<Sha256Digest> HmacSha256(ByteView key, ByteView data);

// Compares two byte sequences in time that depends only on their length (for comparing MACs).
bool ConstantTimeEqual(ByteView a, ByteView b);

}  // namespace engine
