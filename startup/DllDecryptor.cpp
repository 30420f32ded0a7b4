#include "startup/DllDecryptor.h"

#include "engine/crypto/Aes.h"
#include "startup/HotUpdateError.h"
#include "startup/HotUpdateKey.h"

std::vector<std::uint8_t> DllDecryptor::DecryptDllToBytes(std::span<const std::uint8_t> encryptedBytes) {
    // The settings are read on each call (they are held in memory), so that a changed setting takes effect.
    HotUpdateKeyResult keys = HotUpdateKeys::Load();
    if (!keys.value)
        throw HotUpdateError("CipherError", "the hot-update key pair is not usable: " + keys.error,
                             "DllDecryptor.DecryptDllToBytes");
    auto plain = engine::Aes128CbcDecrypt(keys.value->key, keys.value->iv, encryptedBytes);
    if (!plain) throw HotUpdateError("CipherError", plain.Error(), "DllDecryptor.DecryptDllToBytes");
    return std::move(plain.Value());
}
