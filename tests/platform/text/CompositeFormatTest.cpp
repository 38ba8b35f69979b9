/*
 * Checks placeholder formatting from the format string to the finished text or error. Most tests
 * call Format with loose arguments, while one passes a ready-made span of FormatArg to
 * FormatComposite with an explicit culture. The result object carries either text or an error, so
 * success tests read the text through ValueOr and failure tests search the error message. Cultures
 * reach a call as a leading argument or through the current culture, which a ScopedCulture changes
 * for one block. The last test covers ReplaceAll, which does not interpret format items.
 */
#include "platform/text/CompositeFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using Engine::Culture;
using Engine::Format;
using Engine::FormatArg;
using Engine::FormatComposite;

namespace {

TEST(CompositeFormat, HolesAlignmentAndSpecifiers) {
    // The result is stored in the row, so the Format calls run while the table is being built,
    // before the loop checks the first one.
    struct Case {
        Engine::Result<std::string> result;
        const char* expected;
    };
    // Alignment is applied after the specifier: for 7 in "{0 , -4 :D2}", D2 first gives "07", then
    // the negative width pads on the right to four characters. A width smaller than the text never
    // cuts it, as "longer" in width 2 shows. Doubled braces are literal, so "{{{0}}}" is a literal
    // brace, the hole and another literal brace.
    const Case cases[] = {
        {Format("gamedata:{0:D2}:{1}", 3, "level"), "gamedata:03:level"},
        {Format("{1} {0} {1}", "a", "b"), "b a b"},
        {Format("[{0,5}|{1,-5}]", 42, "ab"), "[   42|ab   ]"},
        {Format("[{0,6:F2}]", 3.14159), "[  3.14]"},
        {Format("[{0 , -4 :D2}]", 7), "[07  ]"},
        {Format("[{0,2}]", "longer"), "[longer]"},
        {Format("{{{0}}}", 7), "{7}"},
        {Format("{{0}} }}{{"), "{0} }{"},
        {Format("{0:N0} items", 1234567), "1,234,567 items"},
        {Format("{0:0.##}", 2.5f), "2.5"},
        {Format("{0:P0}", 0.25f), "25 %"},
        {Format("{0:X} {1:X}", -1, int64_t{-1}), "FFFFFFFF FFFFFFFFFFFFFFFF"},
        {Format("{0} {1}", true, false), "True False"},
        {Format("<{0}>", nullptr), "<>"},
        {Format("{0}", 'x'), "x"},
        {Format("{0}|{1}", 0.1, 0.1f), "0.1|0.1"},
        {Format("{0:F2}", std::string("text ignores formats")), "text ignores formats"},
        {Format("no holes"), "no holes"},
        {Format(""), ""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.result.Ok()) << c.result.Error();
        // On failure ValueOr gives an empty string, so a failing row is reported and the loop goes
        // on to the next one.
        EXPECT_EQ(c.result.ValueOr({}), c.expected);
    }
}

// Engine values: numbers are single precision and format as float.
TEST(CompositeFormat, EngineValues) {
    using Engine::Value;
    EXPECT_EQ(Format("{0}", Value(0.1f)).ValueOr({}), "0.1");
    EXPECT_EQ(Format("{0:F1}", Value(3.26f)).ValueOr({}), "3.3");
    EXPECT_EQ(Format("{0:00}", Value(7)).ValueOr({}), "07");
    EXPECT_EQ(Format("{0}", Value("hello")).ValueOr({}), "hello");
    EXPECT_EQ(Format("{0}", Value(true)).ValueOr({}), "True");
    EXPECT_EQ(Format("[{0}]", Value()).ValueOr({}), "[]");
    // The specifier is applied to each component separately, and the brackets and commas are added
    // around the results. The colour below works the same way.
    EXPECT_EQ(Format("{0:F1}", Value(glm::vec3(1, 2.5f, -3))).ValueOr({}), "(1.0, 2.5, -3.0)");
    EXPECT_EQ(Format("{0:0.0}", Value(Engine::Color{1, 0.5f, 0, 1})).ValueOr({}), "RGBA(1.0, 0.5, 0.0, 1.0)");
    // The value is whole but still held as floating point, so the integer-only D specifier must
    // fail.
    EXPECT_FALSE(Format("{0:D2}", Value(1.0f)).Ok());
}

TEST(CompositeFormat, CultureComesFromTheCallOrTheCurrentCulture) {
    const Culture& de = *Culture::Get("de-DE");
    EXPECT_EQ(Format(de, "{0:N1} / {1}", 1234.5, 0.5f).ValueOr({}), "1.234,5 / 0,5");
    EXPECT_EQ(Format("{0:N1}", 1234.5).ValueOr({}), "1,234.5");
    {
        // Inside this block calls without a culture use French rules. The grouped text 1234 has
        // five characters but seven bytes in UTF-8, so width 6 adds exactly one space; padding by
        // bytes would add none.
        Engine::ScopedCulture scope(Culture::Get("fr-FR"));
        EXPECT_EQ(Format("{0:F2}", 1.5).ValueOr({}), "1,50");
        // Alignment counts characters, not bytes: U+202F is one character.
        EXPECT_EQ(Format("[{0,6:N0}]", 1234).ValueOr({}), "[ 1\u202F234]");
    }
    // The scope has ended, so the decimal point must be back.
    EXPECT_EQ(Format("{0:F2}", 1.5).ValueOr({}), "1.50");
    EXPECT_EQ(Format(*Culture::Get("en-US"), "[{0,3}]", std::numeric_limits<double>::infinity()).ValueOr({}),
              "[  \u221E]");
}

TEST(CompositeFormat, SpanOfArguments) {
    // The vector mixes an integer, a text and a double, because each FormatArg carries its own
    // kind of value.
    std::vector<FormatArg> args = {FormatArg(1), FormatArg("two"), FormatArg(3.5)};
    Engine::Result<std::string> r = FormatComposite("{0}-{1}-{2:F1}", args, Culture::Invariant());
    ASSERT_TRUE(r.Ok()) << r.Error();
    EXPECT_EQ(r.ValueOr({}), "1-two-3.5");
}

TEST(CompositeFormat, MalformedStringsGiveErrorsWithThePosition) {
    struct Case {
        const char* format;
        const char* fragment;
    };
    // Positions count from zero. A hole that is never closed is reported at its opening brace,
    // while a bad character inside a hole is reported where it stands: in "{0:D{1}}" the inner
    // brace is at 4. For "abc{" the brace is at 3, and the position is 4, where the index should
    // begin.
    const Case cases[] = {
        {"abc{", "position 4: expected an argument index after '{'"},
        {"{0", "position 0: format item is not closed with '}'"},
        {"x{0:D2", "position 1: format item is not closed with '}'"},
        {"a}b", "position 1: '}' without a matching '{'"},
        {"{a}", "position 1: expected an argument index"},
        {"{-1}", "position 1: expected an argument index"},
        {"{ 0}", "position 1: expected an argument index"},
        {"{0,}", "position 3: expected an alignment width after ','"},
        {"{0,x}", "position 3: expected an alignment width"},
        {"{0 x}", "position 3: unexpected 'x' in a format item"},
        {"{0:D{1}}", "position 4: '{' inside a format item"},
        {"ok {2}", "position 3: argument index 2 is out of range (2 arguments given)"},
        {"{0:D2}", "position 0: argument 0: format \"D2\": this format applies to integers only"},
        {"{99999999}", "argument index is too large"},
    };
    for (const Case& c : cases) {
        // Each row gets the same two arguments. That makes index 2 the first one out of range, and
        // 1.5 as argument 0 makes D2 fail.
        Engine::Result<std::string> r = Format(c.format, 1.5, "x");
        EXPECT_FALSE(r.Ok()) << c.format;
        EXPECT_NE(r.Error().find(c.fragment), std::string::npos) << c.format << " -> " << r.Error();
        // The message must also quote the complete format string, so that a log line shows which
        // text was wrong.
        EXPECT_NE(r.Error().find(std::string("\"") + c.format + "\""), std::string::npos) << r.Error();
    }
    EXPECT_NE(Format("{0}").Error().find("(0 arguments given)"), std::string::npos);
}

// Widths are capped per hole and the whole text is capped too: many wide holes give an error
// naming the hole that would pass the limit, never gigabytes of spaces or an exception.
TEST(CompositeFormat, ManyWideHolesStopAtTheTotalLimit) {
    std::string wide;
    // Each hole is 10 characters long, so the fifth starts at 40. Four holes produce 3,999,996
    // bytes, and a fifth would bring that to 4,999,995, above the limit of 4,194,304.
    for (int i = 0; i < 5000; ++i) wide += "{0,999999}";
    Engine::Result<std::string> r = Format(wide, 1);
    // The next check cuts the message just after the quoted format, which needs an error to be
    // there, so the test stops here if there is none.
    ASSERT_FALSE(r.Ok());
    // Four holes of a million characters fit in 4 MiB; the fifth, at position 40, does not.
    EXPECT_EQ(r.Error().substr(r.Error().find("\": ") + 3),
              "position 40: the formatted text would be longer than 4194304 bytes");
    EXPECT_EQ(Format("{0,999999}{0,999999}", 1).ValueOr({}).size(), 1999998u);  // under the limit: as before
}

TEST(CompositeFormat, ReplaceAllIsPlainText) {
    EXPECT_EQ(Engine::ReplaceAll("Score {0} of {0}", "{0}", "5"), "Score 5 of 5");
    // Braces have no special meaning here: the search text is also found inside "{{0}}", leaving
    // one brace on each side.
    EXPECT_EQ(Engine::ReplaceAll("{1:D2} {0} {{0}}", "{0}", "x"), "{1:D2} x {x}");
    // Matches are taken from the left without overlapping: the first two letters become "b" and
    // the last one stays. An empty search text, checked next, leaves the input unchanged.
    EXPECT_EQ(Engine::ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Engine::ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(Engine::ReplaceAll("abc", "b", ""), "ac");
    EXPECT_EQ(Engine::ReplaceAll("", "a", "b"), "");
}

}  // namespace
