#include "startup/HotUpdateKey.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/crypto/SecureRandom.h"
#include "engine/crypto/Sha256.h"

#ifndef TILECARDS_HOTUPDATE_DEV_KEY_FILE
#define TILECARDS_HOTUPDATE_DEV_KEY_FILE ""
#endif

namespace {

// Reads one 16-byte value, written either as 16 ASCII characters (their bytes are the value) or as 32
// hexadecimal digits; `source` names where it came from. The two forms cannot be confused: they differ in length.
std::optional<std::array<std::uint8_t, 16>> ParseKeyText(const std::string& text, const std::string& source,
                                                         std::string& error) {
    std::array<std::uint8_t, 16> value{};
    if (text.size() == 16) {
        // Bytes from 0x80 up fail this test whether char is signed or not: they are either
        // negative, and so below 0x20, or above 0x7e.
        bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
        if (!printable) {
            error = source + " has 16 bytes but not 16 printable ASCII characters";
            return std::nullopt;
        }
        std::copy(text.begin(), text.end(), value.begin());
        return value;
    }
    // Text of 16 characters has already been handled, so 16 hexadecimal digits count as ASCII:
    // "0123456789abcdef" gives the bytes 0x30, 0x31 and so on, not 8 bytes.
    auto bytes = engine::ParseHex(text);
    if (!bytes || bytes->size() != 16) {
        // The length helps to find a stray character: 33 suggests a space or line break after 32
        // digits. The extra words appear only when the length is right but the digits are not.
        error = source + " must be 16 ASCII characters or 32 hexadecimal digits (16 bytes); it has " +
                std::to_string(text.size()) + " characters" +
                (text.size() == 32 && !bytes ? " and is not hexadecimal" : "");
        return std::nullopt;
    }
    std::copy(bytes->begin(), bytes->end(), value.begin());
    return value;
}

// The IV is parsed only once the key is good, so the error names the first text that failed. The
// value is set last, and a result therefore never holds half a pair.
HotUpdateKeyResult FromTexts(const std::string& keyText, const std::string& ivText, const std::string& where) {
    HotUpdateKeyResult result;
    HotUpdateKey pair;
    auto key = ParseKeyText(keyText, std::string("the hot-update key ") + HotUpdateKeys::KeySetting + where,
                            result.error);
    if (!key) return result;
    auto iv = ParseKeyText(ivText, std::string("the hot-update IV ") + HotUpdateKeys::IvSetting + where,
                           result.error);
    if (!iv) return result;
    pair.key = *key;
    pair.iv = *iv;
    result.value = pair;
    return result;
}

HotUpdateKeyResult FromFile(const std::string& path) {
    HotUpdateKeyResult result;
    std::string text;
    if (!engine::ReadFile(path, text)) {
        result.error = "neither " + std::string(HotUpdateKeys::KeySetting) + " nor " + HotUpdateKeys::IvSetting +
                       " is set, and the development key file " + path + " cannot be read";
        return result;
    }
    std::string parseError;
    // The file holds the key pair: a parse error says where, never what it read.
    auto document = engine::ParseJson(text, path, parseError, {.quoteText = false});
    if (!document) {
        result.error = "the development key file cannot be read: " + parseError;
        return result;
    }
    auto field = [&](const char* name) -> std::optional<std::string> {
        if (!document->is_object()) return std::nullopt;
        auto it = document->find(name);
        if (it == document->end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto key = field(HotUpdateKeys::KeySetting), iv = field(HotUpdateKeys::IvSetting);
    if (!key || !iv) {
        result.error = "the development key file " + path + " is not a JSON object with the texts " +
                       HotUpdateKeys::KeySetting + " and " + HotUpdateKeys::IvSetting;
        return result;
    }
    return FromTexts(*key, *iv, " in " + path);
}

}  // namespace

std::string HotUpdateKeys::DevKeyFile() { return TILECARDS_HOTUPDATE_DEV_KEY_FILE; }

HotUpdateKeyResult HotUpdateKeys::Load(const std::string& devKeyFile) {
    auto key = engine::Settings::Get(KeySetting);
    auto iv = engine::Settings::Get(IvSetting);
    // Complete settings take precedence over the file. If one of them is malformed, the error is
    // returned and the file is not tried.
    if (key && iv) return FromTexts(*key, *iv, " (setting)");
    // Exactly one is set at this point, and the message names the absent one first: with only the
    // key set, it says that the IV setting is missing. The other half is not taken from the file,
    // which would mix two pairs.
    if (key || iv) {
        HotUpdateKeyResult result;
        result.error = std::string("the setting ") + (key ? IvSetting : KeySetting) + " is missing while " +
                       (key ? KeySetting : IvSetting) + " is set; set both or neither";
        return result;
    }
    if (devKeyFile.empty()) {
        HotUpdateKeyResult result;
        result.error = std::string("the settings ") + KeySetting + " and " + IvSetting + " are not set";
        return result;
    }
    return FromFile(devKeyFile);
}

std::string HotUpdateKeys::CreateDevKeyFile(const std::string& path) {
    std::error_code ec;
    // An existing file counts as success and its content is not examined; keeping it lets payloads
    // enciphered with its pair still be deciphered.
    if (std::filesystem::exists(path, ec)) return {};
    auto key = engine::SecureRandomBytes(16), iv = engine::SecureRandomBytes(16);
    if (!key) return key.Error();
    if (!iv) return iv.Error();
    nlohmann::ordered_json document;
    // 16 random bytes become 32 hexadecimal digits, the longer form ParseKeyText accepts; the raw
    // bytes would seldom all be printable ASCII.
    document[KeySetting] = engine::HexLower(key.Value());
    document[IvSetting] = engine::HexLower(iv.Value());
    std::string error;
    // WriteFileAtomic creates the file readable by its owner only.
    if (!engine::WriteFileAtomic(path, document.dump(2) + "\n", &error))
        return "cannot write the development key file " + path + ": " + error;
    return {};
}
