/*
 * Turns the JSON text of one index document into a CatalogueIndexDocument, stopping at the first
 * thing that does not fit. Parsing is strict: unknown members, repeated keys and wrong types are
 * errors, and file names, whether of further catalogues or of entries, must pass
 * IsSafeRelativeFile. The result grows in a local object and is moved to the caller's at the end,
 * so a refused document leaves `out` as it was. No state is kept between calls, so an address
 * shared by two documents is only noticed when Rebuild merges them.
 */
#include "engine/catalogue/CatalogueIndex.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Works as an allow list: a byte not named here, such as a backslash, a colon or a space, refuses
// the segment.
bool SafeSegment(std::string_view segment) {
    if (segment.empty() || segment == "." || segment == "..") return false;
    // The bytes are read as unsigned because a signed char above 0x7f would be negative and fail
    // the 0x80 test.
    for (unsigned char c : segment) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 ||
                  c == '.' || c == '_' || c == '-' || c == '+' || c == '@';
        if (!ok) return false;
    }
    return true;
}

bool IsLowerHex64(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

bool IsSafeRelativeFile(std::string_view file) {
    if (file.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t slash = file.find('/', start);
        // For "scenes/Persistent.json" the first slash is at 6, giving "scenes", and the rest from
        // 7 on is the last segment. A leading, doubled or trailing slash yields an empty segment,
        // which is refused.
        if (!SafeSegment(file.substr(start, slash == std::string_view::npos ? slash : slash - start))) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool ParseCatalogueIndex(std::string_view text, const std::string& documentName, CatalogueIndexDocument& out,
                         std::string& error) {
    auto fail = [&](const std::string& where, const std::string& what) {
        error = documentName + ": " + where + (where.empty() ? "" : ": ") + what;
        return false;
    };
    // Without refuseRepeatedKeys a JSON object would silently keep just one of two equal keys.
    auto parsed = ParseJson(text, documentName, error, {.refuseRepeatedKeys = true});
    if (!parsed) return false;
    Json& document = *parsed;
    if (!document.is_object()) return fail("", "the index must be a JSON object");
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "catalogues" && it.key() != "entries")
            return fail(EscapeControl(it.key()), "unknown member");

    CatalogueIndexDocument result;
    if (auto it = document.find("catalogues"); it != document.end()) {
        if (!it->is_array()) return fail("catalogues", "must be an array of files");
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& file = (*it)[i];
            std::string where = "catalogues[" + std::to_string(i) + "]";
            if (!file.is_string() || !IsSafeRelativeFile(file.get<std::string>()))
                return fail(where, "must be a safe relative file");
            result.catalogues.push_back(file.get<std::string>());
        }
    }
    auto entries = document.find("entries");
    if (entries == document.end() || !entries->is_array()) return fail("entries", "must be an array");
    std::set<std::string> seen;
    for (size_t i = 0; i < entries->size(); ++i) {
        const Json& e = (*entries)[i];
        std::string where = "entries[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(where, "must be an object");
        CatalogueEntry entry;
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            std::string field = where + "." + EscapeControl(key);
            if (key == "address") {
                if (!v.is_string() || v.get<std::string>().empty()) return fail(field, "must be a non-empty text");
                entry.address = v.get<std::string>();
            } else if (key == "kind") {
                // A value that is not a string becomes empty text and so ends in the refusal
                // below.
                std::string kind = v.is_string() ? v.get<std::string>() : "";
                if (kind == "text") {
                    entry.kind = CatalogueAssetKind::Text;
                } else if (kind == "scene") {
                    entry.kind = CatalogueAssetKind::Scene;
                } else {
                    return fail(field, "must be \"text\" or \"scene\"");
                }
            } else if (key == "file") {
                if (!v.is_string() || !IsSafeRelativeFile(v.get<std::string>()))
                    return fail(field, "must be a safe relative file");
                entry.file = v.get<std::string>();
            } else if (key == "labels") {
                if (!v.is_array()) return fail(field, "must be an array of texts");
                for (const Json& label : v) {
                    if (!label.is_string()) return fail(field, "must be an array of texts");
                    entry.labels.push_back(label.get<std::string>());
                }
            } else if (key == "size") {
                // 512.0 is not an integer to the JSON library and is refused. 9223372036854775808
                // is one, but turns negative as int64 and fails the second test.
                if (!v.is_number_integer() || v.get<std::int64_t>() < 0)
                    return fail(field, "must be a whole number of bytes, 0 or more");
                entry.size = v.get<std::int64_t>();
            } else if (key == "sha256") {
                std::string sha = v.is_string() ? v.get<std::string>() : "";
                // Upper-case digits are folded first, so 'B' is stored as 'b', while 'G' stays and
                // is refused.
                for (char& c : sha)
                    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
                if (!IsLowerHex64(sha)) return fail(field, "must be 64 hexadecimal digits");
                entry.sha256 = sha;
            } else {
                return fail(field, "unknown member");
            }
        }
        // Required members are checked after the loop because they may come in any order. Empty
        // means absent here, since the loop refuses empty values.
        if (entry.address.empty()) return fail(where, "has no address");
        if (entry.file.empty()) return fail(where, "has no file");
        // The kind defaults to Text, so its absence shows only in the JSON itself.
        if (!e.contains("kind")) return fail(where, "has no kind");
        if (!seen.insert(entry.address).second)
            return fail(where, "the address '" + EscapeControl(entry.address) + "' is listed twice");
        result.entries.push_back(std::move(entry));
    }
    out = std::move(result);
    return true;
}

}  // namespace engine
