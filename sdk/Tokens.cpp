/*
 * Produces random tokens and text digests through the engine's crypto functions. Both return
 * either a value or an error, and an error ends the process through Fatal, so callers get no
 * failure to handle.
 */
#include "sdk/Tokens.h"

#include <cstdio>
#include <cstdlib>

#include "engine/crypto/SecureRandom.h"
#include "engine/crypto/Sha256.h"

namespace sdk {
namespace {

[[noreturn]] void Fatal(const std::string& error) {
    std::fprintf(stderr, "fatal: %s\n", error.c_str());
    std::abort();
}

}  // namespace

std::string RandomHex(size_t bytes) {
    auto random = engine::SecureRandomBytes(bytes);
    if (!random) Fatal(random.Error());
    return engine::HexLower(random.Value());
}

std::string Sha256Hex(std::string_view text) {
    auto digest = engine::Sha256Hex(
        engine::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!digest) Fatal(digest.Error());
    return digest.Value();
}

}  // namespace sdk
