#pragma once
// The record of the hot-update manifest: the JSON text asset at "hybridclr/manifest". Written by the packing
// tool (hotupdate/pack), read by DriverDll.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised by HybridCLRRuntimeManifest::FromJson when the text is not a manifest; what() says why.
class ManifestFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HybridCLRRuntimeManifest final {
public:
    // Texts are none when the manifest gives null; a missing member keeps the default.
    std::optional<std::string> hotUpdateAssemblyAddress = std::string("hybridclr/Assembly-Logic.dll");
    std::optional<std::string> hotUpdateAssemblyName = std::string("Assembly-Logic");
    // The loader refuses a manifest without the plain length (1 or more), the plain digest or the enciphered
    // digest: downloaded code is only run once checked. The enciphered length is tested only when 1 or more.
    std::int64_t hotUpdatePlainLength = 0;
    std::int64_t hotUpdateEncryptedLength = 0;
    std::optional<std::string> hotUpdatePlainSha256;      // hexadecimal, letter case ignored
    std::optional<std::string> hotUpdateEncryptedSha256;  // as above
    // None (null in the manifest) counts as empty.
    std::optional<std::vector<std::string>> aotMetadataAddresses = std::vector<std::string>{};

    // Fills a record from one JSON object: each of the seven members above that is present sets its field; any
    // other member is ignored. The JSON value null gives no record. Raises ManifestFormatError for text that is
    // not JSON, a value that is not an object, or a member of the wrong type (texts: string or null; lengths:
    // 64-bit integers; the list: an array of strings, or null).
    static std::optional<HybridCLRRuntimeManifest> FromJson(std::string_view text);
};
