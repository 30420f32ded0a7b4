#pragma once
// Tokens, tickets and ids of the SDK stand-ins, and the digests under which secrets are kept.
#include <cstddef>
#include <string>
#include <string_view>

namespace sdk {

// `bytes` bytes from the system's cryptographic generator, as lower-case hexadecimal. Aborts when there
// is no generator: every token would be guessable.
std::string RandomHex(size_t bytes);

// SHA-256 of `text` as lower-case hexadecimal. Aborts when the digest is not available.
std::string Sha256Hex(std::string_view text);

}  // namespace sdk
