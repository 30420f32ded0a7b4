#pragma once
// AES-128 in CBC mode with PKCS#7 padding (OpenSSL EVP). The key and the initialisation vector are 16 bytes each.
//
// Decryption fails with a message when the key or IV has another length, when the ciphertext is empty or not a
// whole number of 16-byte blocks, and when the last block does not end in valid padding. Padding is no integrity
// check: a wrong key usually fails the padding test but not always, so callers that must trust the result check
// a digest of the plain text as well.
#include "engine/crypto/CryptoResult.h"

namespace engine {

constexpr std::size_t AesBlockSize = 16;
constexpr std::size_t Aes128KeySize = 16;

CryptoResult<ByteBuffer> Aes128CbcEncrypt(ByteView key, ByteView iv, ByteView plain);
CryptoResult<ByteBuffer> Aes128CbcDecrypt(ByteView key, ByteView iv, ByteView cipherText);

}  // namespace engine
