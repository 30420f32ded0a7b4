/*
 * Computes a SHA-256 MAC in one call through OpenSSL's EVP_MAC interface, and compares byte
 * sequences without stopping at the first difference.
 */
#include "engine/crypto/Hmac.h"

#include <memory>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "engine/crypto/OpenSslError.h"

namespace engine {

CryptoResult<Sha256Digest> HmacSha256(ByteView key, ByteView data) {
    using Result = CryptoResult<Sha256Digest>;
    ERR_clear_error();
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), &EVP_MAC_free);
    if (!mac) return Result::Failure("HMAC-SHA256 failed: " + crypto_detail::TakeOpenSslErrors());
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(mac.get()), &EVP_MAC_CTX_free);
    char digestName[] = "SHA256";
    // A size of 0 makes OpenSSL measure the string itself. The parameter points into digestName,
    // which must stay alive until EVP_MAC_init has read it.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                           OSSL_PARAM_construct_end()};
    // An empty key is legal for HMAC, but EVP wants a non-null pointer.
    static const std::uint8_t emptyKey[1] = {0};
    const std::uint8_t* keyData = key.empty() ? emptyKey : key.data();
    // The chain stops at the first failure, so a null context never reaches EVP_MAC_init.
    if (!ctx || EVP_MAC_init(ctx.get(), keyData, key.size(), params) != 1 ||
        EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1)
        return Result::Failure("HMAC-SHA256 failed: " + crypto_detail::TakeOpenSslErrors());
    Sha256Digest digest{};
    std::size_t length = 0;
    if (EVP_MAC_final(ctx.get(), digest.data(), &length, digest.size()) != 1 || length != digest.size())
        return Result::Failure("HMAC-SHA256 failed: " + crypto_detail::TakeOpenSslErrors());
    return Result::Success(digest);
}

bool ConstantTimeEqual(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    std::uint8_t diff = 0;
    // Collects differences instead of returning early: 0x0f against 0x0e leaves diff at 1, and
    // later equal bytes cannot clear it. Two empty views compare equal.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace engine
