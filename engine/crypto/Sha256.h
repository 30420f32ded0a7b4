#pragma once
// SHA-256 (FIPS 180-4) through OpenSSL EVP, and the lower-case hexadecimal form used in manifests and logs.
#include <array>
#include <optional>
#include <string_view>

#include "engine/crypto/CryptoResult.h"

namespace engine {

using Sha256Digest = std::array<std::uint8_t, 32>;

CryptoResult<Sha256Digest> Sha256(ByteView data);
// The digest as 64 lower-case hexadecimal digits.
CryptoResult<std::string> Sha256Hex(ByteView data);

// Each byte as two lower-case hexadecimal digits, no separators.
std::string HexLower(ByteView bytes);
// Reads hexadecimal digits (either case, no separators, even count); none when the text is not of that form.
std::optional<ByteBuffer> ParseHex(std::string_view text);

}  // namespace engine
