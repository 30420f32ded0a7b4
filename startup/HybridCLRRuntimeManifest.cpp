/*
 * Turns the text of a hot-update manifest into a typed record. FromJson parses the text, settles
 * the null and non-object cases first, then passes the members to small readers that write
 * straight into the record's fields. The readers leave a field alone when its member is absent, so
 * the defaults set in the class survive. A member of the wrong type throws, and since the record
 * is local until the return, no half-filled one gets out.
 */
#include "startup/HybridCLRRuntimeManifest.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace {

using Json = nlohmann::json;

// Absent and null differ: without the member hotUpdateAssemblyName stays "Assembly-Logic", while
// null clears it to none.
void ReadText(const Json& object, const char* name, std::optional<std::string>& field) {
    auto it = object.find(name);
    if (it == object.end()) return;
    if (it->is_null()) {
        field.reset();
    } else if (it->is_string()) {
        field = it->get<std::string>();
    } else {
        throw ManifestFormatError(std::string("member '") + name + "' must be a string or null");
    }
}

void ReadLength(const Json& object, const char* name, std::int64_t& field) {
    auto it = object.find(name);
    if (it == object.end()) return;
    // The unsigned test must come first, because is_number_integer is also true for unsigned
    // values and would let an oversized one through to the signed read.
    if (it->is_number_unsigned()) {
        // 9223372036854775807 is the largest length accepted; 9223372036854775808 throws instead
        // of turning negative in the cast.
        if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw ManifestFormatError(std::string("member '") + name + "' is beyond the 64-bit integer range");
        field = static_cast<std::int64_t>(it->get<std::uint64_t>());
    } else if (it->is_number_integer()) {
        field = it->get<std::int64_t>();
    } else {
        // Null ends here too, unlike for texts, and so does a number written with a fraction such
        // as 12.0.
        throw ManifestFormatError(std::string("member '") + name + "' must be an integer");
    }
}

}  // namespace

std::optional<HybridCLRRuntimeManifest> HybridCLRRuntimeManifest::FromJson(std::string_view text) {
    // A repeated member would leave one of two values in force without a word: refused.
    std::string error;
    auto parsed = engine::ParseJson(text, "hybridclr/manifest", error, {.refuseRepeatedKeys = true});
    if (!parsed) throw ManifestFormatError(error);
    const Json& document = *parsed;
    if (document.is_null()) return std::nullopt;
    if (!document.is_object()) throw ManifestFormatError("the manifest must be a JSON object");

    HybridCLRRuntimeManifest manifest;
    ReadText(document, "hotUpdateAssemblyAddress", manifest.hotUpdateAssemblyAddress);
    ReadText(document, "hotUpdateAssemblyName", manifest.hotUpdateAssemblyName);
    ReadLength(document, "hotUpdatePlainLength", manifest.hotUpdatePlainLength);
    ReadLength(document, "hotUpdateEncryptedLength", manifest.hotUpdateEncryptedLength);
    ReadText(document, "hotUpdatePlainSha256", manifest.hotUpdatePlainSha256);
    ReadText(document, "hotUpdateEncryptedSha256", manifest.hotUpdateEncryptedSha256);
    if (auto it = document.find("aotMetadataAddresses"); it != document.end()) {
        if (it->is_null()) {
            manifest.aotMetadataAddresses.reset();
        } else if (!it->is_array()) {
            throw ManifestFormatError("member 'aotMetadataAddresses' must be an array of strings or null");
        } else {
            // An empty array gives an empty list, not none. Entries are counted from 0 in the
            // message: ["a", 5] reports entry 1.
            std::vector<std::string> addresses;
            for (size_t i = 0; i < it->size(); ++i) {
                if (!(*it)[i].is_string())
                    throw ManifestFormatError("member 'aotMetadataAddresses' entry " + std::to_string(i) +
                                              " must be a string");
                addresses.push_back((*it)[i].get<std::string>());
            }
            manifest.aotMetadataAddresses = std::move(addresses);
        }
    }
    return manifest;
}
