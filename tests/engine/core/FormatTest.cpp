/*
 * Checks placeholder filling and number rounding in Format, and the escaping of control characters
 * for the log.
 */
#include <gtest/gtest.h>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

using engine::Format;

// 1.005f is stored slightly below 1.005, so two decimals give 1.00. A placeholder without an
// argument, {3} here, stays as written.
TEST(Format, InsertsArgumentsByIndexWithFixedDecimals) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {Format("{0} FAILED after {1:F2}s: {2}", "[T]", 1.005f, "x"), "[T] FAILED after 1.00s: x"},
        {Format("+{0}", 2), "+2"},
        {Format("{1}{0}", "a", "b"), "ba"},
        {Format("{0:F0}%", 49.6), "50%"},
        {Format("{{0}} {3}", 1), "{0} {3}"},
        {Format("{0}", 0.5), "0.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Log, EscapesControlCharactersOfOutsideText) {
    EXPECT_EQ(engine::EscapeControl("a\nb\x1b[0m\t"), "a\\nb\\x1b[0m\\t");
}
