#pragma once
// Reading one JSON document from text, with errors that say where: every document of the game (content,
// settings, preferences, manifests, index documents, backend answers) is read through ParseJson.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Documents nested deeper than this are refused before they are parsed: scenes and templates nest a few
// dozen levels at most, and the readers that walk a document recurse once per level.
constexpr int MaxJsonDepth = 128;

struct JsonParseOptions {
    int maxDepth = MaxJsonDepth;
    // Refuse an object that names a key twice (a plain reader keeps the last one silently).
    bool refuseRepeatedKeys = false;
    // False: an error gives only where the text is wrong, never what it read there (for documents that may
    // hold secrets, such as the settings).
    bool quoteText = true;
};

// The document, or none with `error` set to "<documentName>: line L, column C: <what is wrong>" (for a
// repeated key, "<documentName>: the key "k" is repeated in one object"). Lines and columns count from 1;
// a column counts bytes. Control characters from the text are escaped in the error. Without `quoteText`, <what
// is wrong> is "not valid JSON" and a repeated key is not named.
// `Json` is nlohmann::json or nlohmann::ordered_json (which keeps the document's order of keys).
template <class Json = nlohmann::json>
std::optional<Json> ParseJson(std::string_view text, const std::string& documentName, std::string& error,
                              JsonParseOptions options = {});

extern template std::optional<nlohmann::json> ParseJson<nlohmann::json>(std::string_view, const std::string&,
                                                                        std::string&, JsonParseOptions);
extern template std::optional<nlohmann::ordered_json> ParseJson<nlohmann::ordered_json>(std::string_view,
                                                                                        const std::string&,
                                                                                        std::string&,
                                                                                        JsonParseOptions);

}  // namespace engine
