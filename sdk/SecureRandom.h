#pragma once
// Unpredictable values for tokens, tickets and ids, from the kernel's random source.
#include <cstddef>
#include <string>

namespace sdk {

// `bytes` random bytes as lower-case hexadecimal (twice as many characters). Aborts when the kernel
// cannot supply randomness, since every token would be guessable.
std::string RandomHex(size_t bytes);

}  // namespace sdk
