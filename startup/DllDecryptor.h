#pragma once
// Deciphers the hot-update payload: AES-128-CBC with PKCS#7 padding, with the key pair of HotUpdateKeys.
#include <cstdint>
#include <span>
#include <vector>

class DllDecryptor {
public:
    // Raises HotUpdateError (kind "CipherError") when the key settings are not usable, when the input is not a
    // whole number of blocks, or when its padding is invalid (as after a wrong key). A wrong IV alone changes
    // only the first block and raises nothing: the caller's checks of the result find it.
    static std::vector<std::uint8_t> DecryptDllToBytes(std::span<const std::uint8_t> encryptedBytes);
};
