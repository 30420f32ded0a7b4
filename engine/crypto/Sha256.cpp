#include "engine/crypto/Sha256.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "engine/crypto/OpenSslError.h"

namespace engine {

CryptoResult<Sha256Digest> Sha256(ByteView data) {
    using Result = CryptoResult<Sha256Digest>;
    ERR_clear_error();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1)
        return Result::Failure("SHA-256 failed: " + crypto_detail::TakeOpenSslErrors());
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size())
        return Result::Failure("SHA-256 failed: " + crypto_detail::TakeOpenSslErrors());
    return Result::Success(digest);
}

CryptoResult<std::string> Sha256Hex(ByteView data) {
    auto digest = Sha256(data);
    if (!digest) return CryptoResult<std::string>::Failure(digest.Error());
    return CryptoResult<std::string>::Success(HexLower(digest.Value()));
}

std::string HexLower(ByteView bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::optional<ByteBuffer> ParseHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    ByteBuffer out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return out;
}

}  // namespace engine
