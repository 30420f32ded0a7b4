#pragma once
// The AES-128 key and initialisation vector of the updatable code: two settings of 16 bytes each,
// TILECARDS_HOTUPDATE_AES_KEY and TILECARDS_HOTUPDATE_AES_IV, each written as 16 ASCII characters (the
// characters' bytes) or as 32 hexadecimal digits. The packing tool enciphers
// the payload with them and DllDecryptor deciphers it with them.
//
// A development checkout sets neither: the build then creates a random pair in a key file under the build
// folder (never committed, never in the content folder), and both sides read that file when the two settings
// are absent. Messages name the setting or the file, never a value.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct HotUpdateKey {
    std::array<std::uint8_t, 16> key{};
    std::array<std::uint8_t, 16> iv{};
};

struct HotUpdateKeyResult {
    std::optional<HotUpdateKey> value;  // set on success
    std::string error;                  // what is wrong, on failure
};

class HotUpdateKeys {
public:
    static constexpr const char* KeySetting = "TILECARDS_HOTUPDATE_AES_KEY";
    static constexpr const char* IvSetting = "TILECARDS_HOTUPDATE_AES_IV";

    // The pair from the settings; when both are absent, from `devKeyFile` (skipped when empty). A setting of
    // another form (16 ASCII characters, or 32 hexadecimal digits), one setting without the other, or no source
    // at all is an error.
    static HotUpdateKeyResult Load(const std::string& devKeyFile);
    // Load with the development key file of this build.
    static HotUpdateKeyResult Load() { return Load(DevKeyFile()); }

    // The development key file of this build (under its build folder), or empty when the build names none.
    static std::string DevKeyFile();

    // Writes a new random pair to `path` (readable by the owner only) unless the file exists already.
    // Returns an error text, or empty on success.
    static std::string CreateDevKeyFile(const std::string& path);
};
