/*
 * Turns a text into a JSON document, or into one error line that says what is wrong with it. The
 * raw bytes are scanned for nesting before the parser sees them, then the parse runs with an
 * optional callback that watches keys, and the parser's exceptions become error text. Failure is
 * an empty optional with the error set; on success the caller's error string is left as it was.
 */
#include "engine/core/JsonText.h"

#include <set>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Position {
    size_t line = 1, column = 1;
};

// The line and column of the byte at `offset` (0-based).
Position PositionOf(std::string_view text, size_t offset) {
    Position p;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

std::string At(const std::string& documentName, Position p, const std::string& what) {
    return documentName + ": line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": " + what;
}

// The offset of the bracket that opens level maxDepth + 1, if any; strings are skipped.
std::optional<size_t> TooDeep(std::string_view text, int maxDepth) {
    // Bracket kinds are not matched here; the parser reports a mismatch. With maxDepth 2, "[[["
    // gives offset 2.
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is passed over, so \" does not end the string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace

template <class Json>
std::optional<Json> ParseJson(std::string_view text, const std::string& documentName, std::string& error,
                              JsonParseOptions options) {
    if (auto deep = TooDeep(text, options.maxDepth)) {
        error = At(documentName, PositionOf(text, *deep),
                   "nested deeper than " + std::to_string(options.maxDepth) + " levels");
        return std::nullopt;
    }
    // One set of names per open object, innermost last; arrays add none. In {"a":{"a":1},"a":2}
    // the inner key goes into its own set, and the last "a" is found already in the outer one.
    std::vector<std::set<std::string>> keys;
    std::optional<std::string> repeated;
    typename Json::parser_callback_t check = nullptr;
    if (options.refuseRepeatedKeys) {
        check = [&](int, typename Json::parse_event_t event, Json& parsed) {
            if (event == Json::parse_event_t::object_start) keys.emplace_back();
            if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
            if (event == Json::parse_event_t::key && !keys.empty() && !repeated &&
                !keys.back().insert(parsed.template get<std::string>()).second)
                repeated = parsed.template get<std::string>();
            // True keeps every value. The parse runs on after a repeat, so a syntax error further
            // on is reported instead of it.
            return true;
        };
    }
    try {
        Json document = Json::parse(text.begin(), text.end(), check);
        if (repeated) {
            error = options.quoteText
                        ? documentName + ": the key \"" + EscapeControl(*repeated) + "\" is repeated in one object"
                        : documentName + ": a key is repeated in one object";
            return std::nullopt;
        }
        return document;
    } catch (const typename Json::parse_error& e) {
        // The parser's text reads "[json.exception.parse_error.N] parse error at line L, column C: <what>".
        std::string what = e.what();
        size_t head = what.find("parse error");
        size_t colon = head == std::string::npos ? head : what.find(": ", head);
        if (colon != std::string::npos) what = what.substr(colon + 2);
        // The parser counts bytes from 1, PositionOf from 0.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        error = At(documentName, PositionOf(text, offset), options.quoteText ? EscapeControl(what) : "not valid JSON");
    } catch (const typename Json::exception& e) {
        // Other parser exceptions, such as a number out of range, carry no byte position, so no
        // line is named.
        error = documentName + ": " + (options.quoteText ? EscapeControl(e.what()) : "not valid JSON");
    }
    return std::nullopt;
}

// The template's body is in this file, so only the types instantiated here link.
template std::optional<nlohmann::json> ParseJson<nlohmann::json>(std::string_view, const std::string&, std::string&,
                                                                 JsonParseOptions);
template std::optional<nlohmann::ordered_json> ParseJson<nlohmann::ordered_json>(std::string_view, const std::string&,
                                                                                 std::string&, JsonParseOptions);

}  // namespace engine
