/*
 * Feeds ParseJson malformed, too deep and repeated-key documents and checks that its errors lead
 * with the document name and, for syntax and depth, the position. A scene list read from disk then
 * shows that the same positions reach a caller of the parser.
 */
#include "engine/core/JsonText.h"

#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

TEST(JsonText, ErrorsNameTheDocumentLineAndColumn) {
    // One bracket more than the limit. With 128 levels allowed, the bracket at column 129 is the
    // first one refused.
    const std::string deep = std::string(MaxJsonDepth + 1, '[') + std::string(MaxJsonDepth + 1, ']');
    struct Case {
        std::string text;
        JsonParseOptions options;
        std::string expected;  // the beginning of the error
    } cases[] = {
        {"{\n  \"a\": 1,\n  \"b\": tru\n}", {}, "doc.json: line 3, column 11: syntax error while parsing value"},
        {"[1, 2", {}, "doc.json: line 1, column 6: syntax error while parsing array"},
        {"", {}, "doc.json: line 1, column 1: "},
        {"{\"a\": \"\x01\"}", {}, "doc.json: line 1, column 8: syntax error while parsing value - invalid string: "
                                  "control character U+0001 (SOH) must be escaped to \\u0001; last read: '\"<U+0001>'"},
        {deep, {}, "doc.json: line 1, column 129: nested deeper than 128 levels"},
        {"{\"s\": \"[[[[\"}", {.maxDepth = 1}, ""},  // brackets inside a text do not count
        {"{\"x\": {\"y\": 1}}", {.maxDepth = 1}, "doc.json: line 1, column 7: nested deeper than 1 levels"},
        {R"({"k": 1, "o": {"k": 2}})", {.refuseRepeatedKeys = true}, ""},  // the same key in two objects
        {R"({"k": 1, "o": {"j": 2, "j": 3}})", {.refuseRepeatedKeys = true},
         "doc.json: the key \"j\" is repeated in one object"},
        {R"({"k": 1, "k": 2})", {}, ""},  // allowed unless refused
    };
    for (const auto& c : cases) {
        std::string error;
        auto parsed = ParseJson(c.text, "doc.json", error, c.options);
        // An empty expectation means the text has to parse.
        if (c.expected.empty()) {
            EXPECT_TRUE(parsed) << c.text << ": " << error;
        } else {
            EXPECT_FALSE(parsed) << c.text;
            // Compares only the beginning, leaving the rest of the parser's wording free.
            EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << error;
        }
    }
}

class JsonDocumentsTest : public testsupport::EngineTest {};

TEST_F(JsonDocumentsTest, ASceneListThatDoesNotParseIsReportedWithItsPosition) {
    const std::string path = tempDir + "/scenes.json";
    ASSERT_TRUE(WriteFileAtomic(path, "[\n  {\"name\": \"Start\", \"document\": \"scenes/Start.json\"}\n  {}\n]"));
    std::string error;
    EXPECT_FALSE(SceneManager::LoadBuildList(path, error));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // error begins with the path and position.
    EXPECT_EQ(error.rfind(path + ": line 3, column 3: syntax error while parsing array", 0), 0u) << error;
}

}  // namespace
}  // namespace engine
