// The arithmetic evaluator as a designer meets it: what a text gives, and what each kind of
// malformed text is told.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "storyloom/stats/math/ExpressionEvaluator.h"

namespace {

using Storyloom::Core::ExpressionEvaluator;

// Gives texts to the evaluator and compares the value or the error message exactly. The first test
// covers valid texts, where overflow and division by zero are values (infinity or NaN) rather than
// errors; the second covers malformed ones; the third builds very deep and very long texts to
// check the nesting limit.
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ExpressionEvaluator, GivesTheSinglePrecisionValueOfEachText) {
    struct Case {
        std::string text;
        float value;
    };
    // Values are compared without a tolerance, because the rounding itself is under test. At
    // 16777216, which is 2^24, a float cannot hold the next whole number, so adding 1 twice
    // changes nothing, while adding 2 at once would give 16777218.
    const Case cases[] = {
        {"2 + 3 * 4", 14},  // '*' binds tighter than '+'
        {"(2 + 3) * 4", 20},
        {"8/2/2", 2},  // left-associative
        {"10-4-3", 3},
        {"-2 * 3", -6},  // unary minus binds tighter than '*'
        {"2--3", 5},
        {"2*-3", -6},
        {"+-+-4", 4},
        {"--------------------------------------------------------------------------------1", 1},
        {"((2))", 2},
        {"1.", 1},
        {".5+.25", 0.75f},
        {"16777216+1+1", 16777216},  // each step rounds to single precision
        {"0.1+0.2", 0.1f + 0.2f},
        {"1/0", kInf},
        {"-1/0", -kInf},
        {"99999999999999999999999999999999999999999", kInf},
        {" \t2\n*\r3 ", 6},
        {"2\xC2\xA0+\xE2\x80\x83"
         "2",
         4},  // no-break and em spaces are white space too
    };
    for (const Case& c : cases) {
        auto result = ExpressionEvaluator::Evaluate(c.text);
        ASSERT_TRUE(result.Ok()) << c.text << ": " << result.Error();
        EXPECT_EQ(*result, c.value) << c.text;
    }
    // Kept out of the table because NaN compares unequal even to itself.
    auto nan = ExpressionEvaluator::Evaluate("0/0");
    ASSERT_TRUE(nan.Ok());
    EXPECT_TRUE(std::isnan(*nan));
    // -0 equals 0, so only the sign bit tells them apart; working it out as 0-0 would lose the
    // sign.
    auto negativeZero = ExpressionEvaluator::Evaluate("-0");
    ASSERT_TRUE(negativeZero.Ok());
    EXPECT_TRUE(std::signbit(*negativeZero));
}

TEST(ExpressionEvaluator, TellsWhatIsWrongWithAMalformedText) {
    struct Case {
        // A std::string with an explicit length, since one case has a zero byte in the middle that
        // would end a plain C string.
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", "Unexpected token: EOF"},
        {"   ", "Unexpected token: EOF"},
        {"3+", "Unexpected token: EOF"},
        {"*2", "Unexpected token: Multiply"},
        {"()", "Unexpected token: CloseParens"},
        {"2)", "Unexpected characters at end of expression"},
        {"1..2", "Unexpected characters at end of expression"},
        {"2 3", "Unexpected characters at end of expression"},
        {"(1", "Missing close parenthesis"},
        {"((1+2)", "Missing close parenthesis"},
        {"3,", "Unexpected character: ,"},
        {"2e3", "Unexpected character: e"},
        {"1E+07", "Unexpected character: E"},
        {"2\xC3\xA9", "Unexpected character: \xC3\xA9"},  // the whole character, not a byte of it
        {std::string("1+\0"
                     "2",
                     4),
         std::string("Unexpected character: \0", 23)},
        {"1.5.2", "Not a number: 1.5.2"},
        {".", "Not a number: ."},
        {"(1+x", "Unexpected character: x"},  // the first fault is the one told
    };
    for (const Case& c : cases) {
        auto result = ExpressionEvaluator::Evaluate(c.text);
        EXPECT_FALSE(result.Ok()) << c.text;
        EXPECT_EQ(result.Error(), c.error) << c.text;
    }
}

TEST(ExpressionEvaluator, DeepOrLongTextsNeverExhaustTheStack) {
    // Exactly 256 levels is the deepest nesting accepted.
    const std::string deep = std::string(256, '(') + "7" + std::string(256, ')');
    auto ok = ExpressionEvaluator::Evaluate(deep);
    ASSERT_TRUE(ok.Ok()) << ok.Error();
    EXPECT_EQ(*ok, 7);
    // Far beyond the limit, this must come back as an ordinary error.
    const std::string deeper = std::string(100000, '(') + "7" + std::string(100000, ')');
    EXPECT_EQ(ExpressionEvaluator::Evaluate(deeper).Error(), "Parentheses nested deeper than 256 levels");

    std::string sum = "1";
    for (int i = 0; i < 100000; ++i) sum += "+1";
    auto total = ExpressionEvaluator::Evaluate(sum);
    ASSERT_TRUE(total.Ok());
    // Every partial sum stays below 2^24, so the float total is exact.
    EXPECT_EQ(*total, 100001);
    // Right-nested: every operand waits on the stack until the innermost is read.
    std::string right;
    // Each level computes 1-x, so the value flips between 1 and 0 from the innermost 1 outwards;
    // after 200 flips, an even number, it is 1 again. The depth stays under the limit of 256.
    for (int i = 0; i < 200; ++i) right += "1-(";
    right += "1" + std::string(200, ')');
    auto alternating = ExpressionEvaluator::Evaluate(right);
    ASSERT_TRUE(alternating.Ok()) << alternating.Error();
    EXPECT_EQ(*alternating, 1);
}

}  // namespace
