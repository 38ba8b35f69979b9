/*
 * Checks numbers turned into text and text turned into numbers. Three tables, for double, float
 * and integer values, pair a format and a culture with the exact text expected, and one loop per
 * table runs its rows. Further tests cover rejected formats, and then the way back: formatted
 * values are parsed and must give the same number, and hand-written texts must be accepted or
 * refused. Named connects the tables to the culture lookup.
 */
#include "platform/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using Engine::Culture;
using Engine::FormatDouble;
using Engine::FormatFloat;
using Engine::FormatInteger;
using Engine::IntegerWidth;

namespace {

// An unknown name gives the invariant culture instead of a null dereference. A misspelt culture in
// a row therefore shows up only if its expected text differs from the invariant one.
const Culture& Named(const char* name) {
    const Culture* c = Culture::Get(name);
    return c ? *c : Culture::Invariant();
}

const char* const kInv = "";
const char* const kNnbsp = "\u202F";  // fr-FR group separator

// Used both as an input to the formatter and as the expected result of parsing.
constexpr double kInf = std::numeric_limits<double>::infinity();

struct DoubleCase {
    // One letter with optional digits is a standard format, and other non-empty text is a custom
    // pattern. The two round differently: "F2" works on the exact binary value of 2.675, which
    // lies just below the half, and gives 2.67. "0.00" first rounds to 15 significant digits, gets
    // 2.675 and rounds the half up to 2.68.
    const char* format;
    // The sign is kept even when the digits round to zero, so -0.001 under "F2" gives "-0.00". In
    // a pattern with three sections the rounded value decides: 0.001 rounds to 0.00 and takes the
    // third section, "zero".
    double value;
    const char* culture;
    // A std::string, not a pointer, because the French rows join their text from pieces and the
    // row has to own the result.
    std::string expected;
};

// Expected texts are what current .NET writes for Double.ToString(format, culture).
const DoubleCase kDoubleCases[] = {
    // Shortest round-trip text for "G", "R" and no format.
    {"", 0.1, kInv, "0.1"},
    {"G", 0.1 + 0.2, kInv, "0.30000000000000004"},
    {"R", 1.0 / 3.0, kInv, "0.3333333333333333"},
    {"G", 123456789.0, kInv, "123456789"},
    {"G", -60.0, kInv, "-60"},
    {"G", 1e20, kInv, "1E+20"},
    {"G", 1.7976931348623157e308, kInv, "1.7976931348623157E+308"},
    {"G", 0.0001, kInv, "0.0001"},
    {"G", 0.00001, kInv, "1E-05"},
    {"g", 0.00001, kInv, "1e-05"},
    {"G", -0.0, kInv, "-0"},
    {"G", 0.0, kInv, "0"},
    // "G" with a precision: significant digits, scientific when the exponent does not fit.
    {"G3", 1234.5, kInv, "1.23E+03"},
    {"g3", 1234.5, kInv, "1.23e+03"},
    {"G5", 0.000012345, kInv, "1.2345E-05"},
    {"G17", 0.1, kInv, "0.10000000000000001"},
    {"G4", 0.5, kInv, "0.5"},
    // "F": decimals of the exact binary value.
    {"F2", 2.675, kInv, "2.67"},  // 2.67499999999999982236431605997495353221893310546875
    {"F2", 1.005, kInv, "1.00"},
    {"F", 3.14159, kInv, "3.14"},
    {"F3", 1.0, kInv, "1.000"},
    {"F1", -1234.56, kInv, "-1234.6"},
    {"F0", 1234.6, kInv, "1235"},
    {"F0", -0.4, kInv, "-0"},
    {"F2", -0.001, kInv, "-0.00"},
    {"F2", 1e20, kInv, "100000000000000000000.00"},
    {"F20", 0.1, kInv, "0.10000000000000000555"},
    // "N": group separators.
    {"N", 1234567.891, kInv, "1,234,567.89"},
    {"N0", 1234.6, kInv, "1,235"},
    {"N1", -1234.56, kInv, "-1,234.6"},
    {"N3", 123.0, kInv, "123.000"},
    {"N2", 0.0, kInv, "0.00"},
    {"N2", 999999.999, kInv, "1,000,000.00"},
    // "E": at least three exponent digits, default six decimals.
    {"E", 1234.5678, kInv, "1.234568E+003"},
    {"e2", 1234.5678, kInv, "1.23e+003"},
    {"E0", 1234.5678, kInv, "1E+003"},
    {"E2", -0.00012345, kInv, "-1.23E-004"},
    {"E", 0.0, kInv, "0.000000E+000"},
    // "P": times 100, the culture's percent pattern.
    {"P", 0.123, kInv, "12.30 %"},
    {"P0", 0.5, kInv, "50 %"},
    {"P1", -0.12345, kInv, "-12.3 %"},
    {"P", 12.5, kInv, "1,250.00 %"},
    {"P", 0.123, "en-US", "12.30%"},
    {"P1", -0.12345, "en-US", "-12.3%"},
    {"P", 0.123, "de-DE", "12,30 %"},
    {"P1", 0.5, "fr-FR", "50,0 %"},
    // Cultures.
    {"N2", 1234567.891, "en-US", "1,234,567.89"},
    {"N2", 1234567.891, "de-DE", "1.234.567,89"},
    {"N2", 1234567.891, "fr-FR", std::string("1") + kNnbsp + "234" + kNnbsp + "567,89"},
    {"G", 0.5, "de-DE", "0,5"},
    {"F1", -2.26, "fr-FR", "-2,3"},
    {"E2", 1234.5, "de-DE", "1,23E+003"},
    {"#,##0.00", 1234.5, "de-DE", "1.234,50"},
    // Symbols: the invariant culture spells infinity out, the ICU cultures use the sign.
    {"G", kInf, kInv, "Infinity"},
    {"F2", -kInf, kInv, "-Infinity"},
    {"G", kInf, "en-US", "\u221E"},
    {"N0", -kInf, "de-DE", "-\u221E"},
    {"G", std::numeric_limits<double>::quiet_NaN(), kInv, "NaN"},
    {"P", std::numeric_limits<double>::quiet_NaN(), "fr-FR", "NaN"},
    // Custom patterns: 15 significant digits, halves rounded away from zero.
    {"0.00", 2.675, kInv, "2.68"},
    {"0.##", 2.5, kInv, "2.5"},
    {"0.##", 2.0, kInv, "2"},
    {"0.##", 0.0001, kInv, "0"},
    {"#.##", 0.5, kInv, ".5"},
    {"#", 0.0, kInv, ""},
    {"000", 5.0, kInv, "005"},
    {"00.00", 123.456, kInv, "123.46"},
    {"0", -0.4, kInv, "-0"},
    {"0.00", -0.001, kInv, "-0.00"},
    {"0", -0.5, kInv, "-1"},
    {"#,##0.00", 1234567.891, kInv, "1,234,567.89"},
    {"#,#", 1234567.0, kInv, "1,234,567"},
    {"0,,", 1234567890.0, kInv, "1235"},
    {"#,##0,K", 1234567.0, kInv, "1,235K"},
    {"0.0%", 0.256, kInv, "25.6%"},
    {"0.0\u2030", 0.0256, kInv, "25.6\u2030"},
    {"0.00E+00", 1234.5, kInv, "1.23E+03"},
    {"0.0e0", 0.00012, kInv, "1.2e-4"},
    {"0.0E-00", 12345.0, kInv, "1.2E04"},
    {"#,##0.00;(#,##0.00);zero", -1234.5, kInv, "(1,234.50)"},
    {"#,##0.00;(#,##0.00);zero", 0.0, kInv, "zero"},
    {"#,##0.00;(#,##0.00);zero", 5.0, kInv, "5.00"},
    {"#,##0.00;(#,##0.00);zero", 0.001, kInv, "zero"},
    {"0.00;;zero", -1.5, kInv, "-1.50"},
    {"'#'0", 5.0, kInv, "#5"},
    {"\"[\"0\"]\"", 5.0, kInv, "[5]"},
    {"\\#0\\%", 5.0, kInv, "#5%"},
    {"0 'pts'", 12.0, kInv, "12 pts"},
};

// Commas directly after the last digit place divide by a thousand each: "0,," turns 1234567890
// into 1234.56789, written as 1235. Percent formats multiply first, so 0.256 under "0.0%" becomes
// 25.6%.
TEST(NumberFormat, DoubleMatchesDotNet) {
    for (const DoubleCase& c : kDoubleCases) {
        Engine::Result<std::string> r = FormatDouble(c.value, c.format, Named(c.culture));
        EXPECT_TRUE(r.Ok()) << c.format << ": " << r.Error();
        // The message repeats format, value and culture, since the rows have no names of their
        // own.
        EXPECT_EQ(r.ValueOr({}), c.expected)
            << "format \"" << c.format << "\" value " << c.value << " culture \"" << c.culture << "\"";
    }
}

struct FloatCase {
    const char* format;
    // The literal is rounded to float before any formatting: 16777217 needs 25 bits and is stored
    // as 16777216. Likewise 123456789 is stored as 123456792, whose shortest float text is
    // 123456790, while a custom pattern keeps seven digits and writes 123456800.
    float value;
    const char* culture;
    const char* expected;
};

// A float formatted as float: float round-trip digits, 9 digits before "G" turns scientific,
// 7 significant digits for custom patterns.
const FloatCase kFloatCases[] = {
    {"", 0.1f, kInv, "0.1"},
    {"", 1e7f, kInv, "10000000"},
    {"", 1e-5f, kInv, "1E-05"},
    {"", 1e9f, kInv, "1E+09"},
    {"", 16777217.0f, kInv, "16777216"},
    {"", 123456789.0f, kInv, "123456790"},
    {"", 1.0f / 3.0f, kInv, "0.33333334"},
    {"", 3.4028235e38f, kInv, "3.4028235E+38"},
    {"", -0.0f, kInv, "-0"},
    {"", 100.0f, kInv, "100"},
    {"R", 0.3f, kInv, "0.3"},
    {"G", 2.5f, "de-DE", "2,5"},
    {"G9", 0.1f, kInv, "0.100000001"},
    {"F2", 0.1f, kInv, "0.10"},
    {"F2", 2.675f, kInv, "2.67"},  // 2.6749999523162841796875
    {"N1", 1234.56f, kInv, "1,234.6"},
    {"P0", 0.25f, "en-US", "25%"},
    {"E3", 1234.56f, kInv, "1.235E+003"},
    {"0.##########", 0.1f, kInv, "0.1"},
    {"0.00", 0.125f, kInv, "0.13"},
    {"0", 123456789.0f, kInv, "123456800"},
};

TEST(NumberFormat, FloatUsesFloatDigits) {
    for (const FloatCase& c : kFloatCases) {
        // The value must reach the formatter as a float. Widened to double, 0.1f would have the
        // shortest text 0.10000000149011612 instead of 0.1.
        Engine::Result<std::string> r = FormatFloat(c.value, c.format, Named(c.culture));
        EXPECT_TRUE(r.Ok()) << c.format << ": " << r.Error();
        EXPECT_EQ(r.ValueOr({}), c.expected) << "format \"" << c.format << "\" value " << c.value;
    }
}

struct IntegerCase {
    const char* format;
    int64_t value;
    // Matters for negative numbers in hexadecimal, which are written in two's complement: -1 gives
    // eight F digits as Int32 and sixteen as Int64.
    IntegerWidth width;
    const char* culture;
    const char* expected;
};

const IntegerCase kIntegerCases[] = {
    {"", 12345, IntegerWidth::Int64, kInv, "12345"},
    {"G", -7, IntegerWidth::Int64, kInv, "-7"},
    {"D", 42, IntegerWidth::Int64, kInv, "42"},
    {"D5", 42, IntegerWidth::Int64, kInv, "00042"},
    {"D2", 3, IntegerWidth::Int32, kInv, "03"},
    {"D2", 123, IntegerWidth::Int32, kInv, "123"},
    {"D3", -5, IntegerWidth::Int64, kInv, "-005"},
    {"D", INT64_MIN, IntegerWidth::Int64, kInv, "-9223372036854775808"},
    {"X", 255, IntegerWidth::Int64, kInv, "FF"},
    {"x4", 255, IntegerWidth::Int64, kInv, "00ff"},
    {"X", -1, IntegerWidth::Int32, kInv, "FFFFFFFF"},
    {"X", -1, IntegerWidth::Int64, kInv, "FFFFFFFFFFFFFFFF"},
    {"x", -255, IntegerWidth::Int32, kInv, "ffffff01"},
    {"N0", 1234567, IntegerWidth::Int64, kInv, "1,234,567"},
    {"N", -1234567, IntegerWidth::Int64, "de-DE", "-1.234.567,00"},
    {"F2", 5, IntegerWidth::Int64, kInv, "5.00"},
    {"E2", 12345, IntegerWidth::Int64, kInv, "1.23E+004"},
    {"E1", 125, IntegerWidth::Int64, kInv, "1.3E+002"},  // integer digits are exact: halves round up
    {"G3", 12345, IntegerWidth::Int64, kInv, "1.23E+04"},
    {"G2", 125, IntegerWidth::Int64, kInv, "1.3E+02"},
    {"P0", 1, IntegerWidth::Int64, kInv, "100 %"},
    {"#,##0", -1234567, IntegerWidth::Int64, kInv, "-1,234,567"},
    {"0.0", 12, IntegerWidth::Int64, kInv, "12.0"},
    {"0,", -100, IntegerWidth::Int64, kInv, "0"},  // integers have no negative zero
    {"00", 7, IntegerWidth::Int64, "fr-FR", "07"},
};

TEST(NumberFormat, IntegerMatchesDotNet) {
    for (const IntegerCase& c : kIntegerCases) {
        // The value is always passed as 64 bits, so the width is what tells the formatter the size
        // of the original type.
        Engine::Result<std::string> r = FormatInteger(c.value, c.format, Named(c.culture), c.width);
        EXPECT_TRUE(r.Ok()) << c.format << ": " << r.Error();
        EXPECT_EQ(r.ValueOr({}), c.expected) << "format \"" << c.format << "\" value " << c.value;
    }
}

TEST(NumberFormat, BadSpecifiersGiveErrorsNamingTheFormat) {
    struct Case {
        Engine::Result<std::string> result;
        const char* fragment;
    };
    // The refusals go both ways: D and X need an integer, R needs a floating-point value. Most
    // fragments include the quoted format, so these rows also check that the message names it.
    const Case cases[] = {
        {FormatDouble(1.5, "D2"), "\"D2\": this format applies to integers only"},
        {FormatFloat(1.5f, "X"), "\"X\": this format applies to integers only"},
        {FormatDouble(1.5, "Z3"), "\"Z3\": unknown format specifier"},
        {FormatInteger(3, "R"), "\"R\": the round-trip format applies to floating-point values only"},
        {FormatInteger(3, "C"), "currency"},
        {FormatDouble(1.0, "F1000"), "\"F1000\": precision is larger than 999"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.Ok());
        EXPECT_TRUE(c.result.ValueOr({}).empty());
        EXPECT_NE(c.result.Error().find(c.fragment), std::string::npos) << c.result.Error();
    }
}

// A format is custom unless it is one letter and digits only: "F2x" writes literal text.
TEST(NumberFormat, LetterWithTrailingTextIsACustomFormat) {
    // "X0" is one letter and digits, so it counts as the hexadecimal format and fails for a
    // double; the 0 is not taken as a digit place.
    EXPECT_EQ(FormatDouble(1.5, "X0").Ok(), false);
    // Without a digit place in the pattern the value does not appear in the output at all.
    EXPECT_EQ(FormatDouble(1.5, "Fx").ValueOr({}), "Fx");
    EXPECT_EQ(FormatDouble(7.0, "Total: 0").ValueOr({}), "Total: 7");
}

// Compares the bytes because == treats 0.0 and -0.0 as equal, which would hide a lost minus sign.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Shortest and "R" texts read back to the same bits in every culture; "F"/"N" texts of values
// with few binary digits read back exactly too.
TEST(NumberFormat, FormattedTextParsesBackToTheValue) {
    // Includes negative zero, the smallest subnormal and the largest finite double, where digits
    // or range are most easily lost.
    const double values[] = {0.1,           -0.0,    1.0 / 3.0, 1e-300, 4.9e-324, 1.7976931348623157e308,
                             123456789.125, -2.5e-7, 1e21};
    for (const Culture* culture : Culture::All()) {
        for (double v : values) {
            // "G17" and "E16" both write 17 significant digits, E16 having one before the point
            // and 16 after. That is enough to identify any double.
            for (const char* format : {"", "R", "G17", "E16"}) {
                std::string text = FormatDouble(v, format, *culture).ValueOr({});
                double back = 0;
                ASSERT_TRUE(Engine::TryParseNumber(text, *culture, back))
                    << text << " in \"" << culture->name << "\"";
                EXPECT_TRUE(SameBits(back, v)) << text << " read as " << back;
            }
        }
        // These values end in .25 or .5, which binary holds exactly and two decimals write in
        // full, so nothing is lost to rounding. 1e15 + 0.5 still fits in the 53 bits of a double.
        for (double v : {1234567.25, -0.5, 1e15 + 0.5}) {
            for (const char* format : {"F2", "N2", "N3"}) {
                std::string text = FormatDouble(v, format, *culture).ValueOr({});
                double back = 0;
                ASSERT_TRUE(Engine::TryParseNumber(text, *culture, back)) << text;
                EXPECT_EQ(back, v) << text;
            }
        }
        // The list includes the largest float and the smallest normal one.
        for (float f : {0.1f, 1e7f, 1e-5f, 3.4028235e38f, -1.0f / 3.0f, 1.17549435e-38f}) {
            std::string text = FormatFloat(f, "", *culture).ValueOr({});
            // The type of this variable makes the parser produce a float, so the text is read at
            // the precision it was written for.
            float back = 0;
            ASSERT_TRUE(Engine::TryParseNumber(text, *culture, back)) << text;
            EXPECT_EQ(back, f) << text;
        }
    }
}

TEST(NumberFormat, ParsingAcceptsFormatterTextAndRejectsGarbage) {
    struct Case {
        const char* text;
        const char* culture;
        bool ok;
        double value;
    };
    // Must outlive the table below, which keeps only a pointer to its characters.
    const std::string frGrouped = std::string("1") + kNnbsp + "234,5";
    // Numbers too large for a double succeed as infinity, and those too small succeed as zero. The
    // French rows accept an ordinary-looking space as well as U+202F between groups, but not a dot
    // for the decimal comma. A digit is required next to a decimal point, after an exponent mark
    // and before a group separator.
    const Case cases[] = {
        {"1,234.5", kInv, true, 1234.5},
        {"  -1.5e3 ", kInv, true, -1500},
        {"+2.5E-003", kInv, true, 0.0025},
        {".5", kInv, true, 0.5},
        {"5.", kInv, true, 5},
        {"1.234,5", "de-DE", true, 1234.5},
        {"1,5", "de-DE", true, 1.5},
        {frGrouped.c_str(), "fr-FR", true, 1234.5},
        {"1 234,5", "fr-FR", true, 1234.5},
        {"1e400", kInv, true, kInf},
        {"-1e400", kInv, true, -kInf},
        {"1e-400", kInv, true, 0},
        {"\u221E", "en-US", true, kInf},
        {"-\u221E", "fr-FR", true, -kInf},
        {"-Infinity", kInv, true, -kInf},
        {"infinity", "de-DE", true, kInf},
        {"", kInv, false, 0},
        {"   ", kInv, false, 0},
        {"1.5x", kInv, false, 0},
        {"1e", kInv, false, 0},
        {"1e+", kInv, false, 0},
        {",5", kInv, false, 0},
        {".", kInv, false, 0},
        {"--1", kInv, false, 0},
        {"1.5", "fr-FR", false, 0},
        {"12 %", kInv, false, 0},
        {"0x10", kInv, false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -42, so a parser that reports success without storing a result is
        // noticed.
        double value = -42;
        bool ok = Engine::TryParseNumber(c.text, Named(c.culture), value);
        EXPECT_EQ(ok, c.ok) << "\"" << c.text << "\"";
        // The value is compared only after a success that was expected; what a refused text leaves
        // in the variable is not checked.
        if (ok && c.ok) {
            EXPECT_EQ(value, c.value) << "\"" << c.text << "\"";
        }
    }
    // NaN is unequal even to itself, so it cannot be a row in the table and needs isnan.
    double nan = 0;
    EXPECT_TRUE(Engine::TryParseNumber("NaN", Culture::Invariant(), nan));
    EXPECT_TRUE(std::isnan(nan));
    // 1e39 fits in a double but lies above the largest float, about 3.4e38, so the float version
    // must give infinity.
    float big = 0;
    EXPECT_TRUE(Engine::TryParseNumber("1e39", Culture::Invariant(), big));
    EXPECT_EQ(big, std::numeric_limits<float>::infinity());
}

TEST(NumberFormat, IntegerParsing) {
    int64_t v = 0;
    EXPECT_TRUE(Engine::TryParseInteger(" 42 ", Culture::Invariant(), v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(Engine::TryParseInteger("-9223372036854775808", Culture::Invariant(), v));
    EXPECT_EQ(v, INT64_MIN);
    // Leading zeros do not switch to octal.
    EXPECT_TRUE(Engine::TryParseInteger("007", Culture::Invariant(), v));
    EXPECT_EQ(v, 7);
    // One above the largest int64_t is refused, neither wrapped nor clamped. This differs from
    // floating-point parsing, where too large a number becomes infinity.
    EXPECT_FALSE(Engine::TryParseInteger("9223372036854775808", Culture::Invariant(), v));
    // Group separators are refused here although TryParseNumber accepts them.
    EXPECT_FALSE(Engine::TryParseInteger("1,000", Culture::Invariant(), v));
    EXPECT_FALSE(Engine::TryParseInteger("1.5", Culture::Invariant(), v));
    EXPECT_FALSE(Engine::TryParseInteger("-", Culture::Invariant(), v));
}

}  // namespace
