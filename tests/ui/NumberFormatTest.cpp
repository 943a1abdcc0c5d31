/*
 * Fixes the exact text produced for numbers: custom patterns, integers, and floats in a general
 * and a shortest form. The tables concentrate on rounding, signs, exponents and values that are
 * not finite, where a small change in formatting would show first.
 */
#include "engine/ui/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine::ui;

TEST(NumberFormat, CustomPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    // '0' forces a digit, '#' writes one only if needed, and X is copied as it stands. 1.375 is
    // exact in binary, so it is a true half and rounds up to 1.38, unlike 1.005.
    const Case cases[] = {
        {5, "0#", "05"},
        {250, "0#", "250"},
        {-3, "0#", "-03"},
        {0, "0#", "00"},
        {2.5, "0#", "03"},  // halves round away from zero
        {-2.5, "0#", "-03"},
        {99.4, "0#", "99"},
        {-0.4, "0#", "00"},  // no "-00"
        {1234567, "0#", "1234567"},
        {1.2, "X#.00", "X1.20"},
        {1.2f, "X#.00", "X1.20"},  // float noise does not show
        {2, "X#.00", "X2.00"},
        {1.005, "X#.00", "X1.00"},  // the double just below 1.005
        {1.375, "X#.00", "X1.38"},
        {0.5, "X#.00", "X.50"},  // '#' writes no lone leading zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected);
    }
    EXPECT_EQ(FormatNumber(std::nan(""), "0#"), "NaN");
    // Multiplying by 100 to round at two decimals would exceed the range of a double, so the
    // exponent form follows the literal X.
    EXPECT_EQ(FormatNumber(1e308, "X#.00"), "X1E+308");  // too large for two decimals
}

TEST(NumberFormat, IntegersAndFloats) {
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(1500), "1500");
    EXPECT_EQ(FormatInt(-42), "-42");
    struct Case {
        float value;
        const char* general;
        const char* shortest;
    };
    // The general form keeps seven significant digits, so 12345678 is rounded and needs an
    // exponent. The shortest form uses as many digits as it takes to read back the same float,
    // which is eight for one third. Negative zero loses its sign in both.
    const Case cases[] = {
        {50, "50", "50"},
        {1000, "1000", "1000"},
        {0.55f, "0.55", "0.55"},
        {100, "100", "100"},
        {-0.0f, "0", "0"},
        {1.0f / 3.0f, "0.3333333", "0.33333334"},
        {12345678, "1.234568E+07", "12345678"},
        {0.0001f, "0.0001", "0.0001"},
        {1e-6f, "1E-06", "1E-06"},
        {std::numeric_limits<float>::infinity(), "Infinity", "Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.general);
        EXPECT_EQ(FormatGeneral(c.value), c.general);
        EXPECT_EQ(FormatFloat(c.value), c.shortest);
    }
}

// Death tests need a second process: not under node (the browser build's tests).
#if GTEST_HAS_DEATH_TEST
TEST(NumberFormatDeathTest, UnknownPatternFailsLoudly) {
    // The call runs in a child process, which must end with this message on its error output.
    EXPECT_DEATH(FormatNumber(1, "N2"), "unknown numeric pattern");
}
#endif
