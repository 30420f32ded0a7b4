#include "engine/core/LogText.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(OutsideText, EscapesControlCharactersAndCutsLongTextWithTheCountLeftOut) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        std::string text;
        size_t limit;
        std::string shown;
    } cases[] = {
        {"plain", 8, "plain"},
        {"12345678", 8, "12345678"},                          // exactly the limit: whole
        {"123456789", 8, "12345678 [... 1 more bytes]"},
        {"X\n[0.0] [error] forged", 100, "X\\n[0.0] [error] forged"},
        {"a\r\tb\x1b[31m\x7f", 100, "a\\r\\tb\\x1b[31m\\x7f"},
        {"\n\n\n\n\n", 2, "\\n\\n [... 3 more bytes]"},  // the limit counts the text's bytes, not the escapes
        {"ab" + euro + "cd", 3, "ab [... 5 more bytes]"},   // a character is never split
        {"ab" + euro + "cd", 5, "ab" + euro + " [... 2 more bytes]"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutsideText(c.text, c.limit), c.shown) << c.text;

    const std::string huge(100000, 'x');
    EXPECT_EQ(OutsideText(huge), std::string(MaxLoggedOutsideBytes, 'x') + " [... 97952 more bytes]");
}

}  // namespace
}  // namespace engine
