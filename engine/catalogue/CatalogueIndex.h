#pragma once
// The catalogue's index documents. A content root holds a main index, catalogue.json:
//
//   {
//     "catalogues": ["hybridclr/catalogue.json"],          further index documents of this root (optional)
//     "entries": [
//       {"address": "Persistent", "kind": "scene", "file": "scenes/Persistent.json",
//        "labels": ["startup"], "size": 512, "sha256": "…"}
//     ]
//   }
//
// "kind" is "text" (a text asset: its text, or its exact bytes) or "scene" (a scene document). "file" is the
// file's path relative to the root: segments of letters, digits, bytes above 0x7f and ". _ - + @", no empty,
// "." or ".." segment, no leading "/" and no backslash. "labels", "size" (bytes) and "sha256" (64 hexadecimal
// digits) are optional; a remote root checks downloads against them when given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class CatalogueAssetKind { Text, Scene };

struct CatalogueEntry {
    std::string address;
    CatalogueAssetKind kind = CatalogueAssetKind::Text;
    std::string file;
    std::vector<std::string> labels;
    std::optional<std::int64_t> size;
    std::optional<std::string> sha256;  // lower case
};

struct CatalogueIndexDocument {
    std::vector<std::string> catalogues;  // relative files of further index documents
    std::vector<CatalogueEntry> entries;
};

// Reads one index document. False with a message naming `documentName` and the field when it is malformed,
// lists an address twice, or names a file that is not a safe relative path.
bool ParseCatalogueIndex(std::string_view text, const std::string& documentName, CatalogueIndexDocument& out,
                         std::string& error);

// Whether `file` is a relative path of the form the index allows (see above).
bool IsSafeRelativeFile(std::string_view file);

}  // namespace engine
