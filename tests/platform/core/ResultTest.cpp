/*
 * Checks both outcomes of a Result, a value or a failure message, through two small functions that
 * return one or the other, and then with a value that can only be moved.
 */
#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Engine {
namespace {

Result<int> ParseDigit(char c) {
    if (c < '0' || c > '9') return Fail(std::string("'") + c + "' is not a digit");
    return c - '0';
}

Result<void> Check(bool good) {
    if (!good) return Fail("not good");
    return Success();
}

TEST(ResultTest, CarriesTheValueOrTheMessage) {
    auto seven = ParseDigit('7');
    ASSERT_TRUE(seven);
    EXPECT_EQ(*seven, 7);
    EXPECT_TRUE(seven.Error().empty());

    auto bad = ParseDigit('x');
    EXPECT_FALSE(bad.Ok());
    EXPECT_EQ(bad.Error(), "'x' is not a digit");
    // A failed Result hands back the caller's fallback, so -1 comes from this line and not from
    // ParseDigit.
    EXPECT_EQ(bad.ValueOr(-1), -1);

    EXPECT_TRUE(Check(true));
    EXPECT_EQ(Check(false).Error(), "not good");
}

TEST(ResultTest, MovesOutValuesThatCannotBeCopied) {
    Result<std::unique_ptr<int>> made = std::make_unique<int>(3);
    ASSERT_TRUE(made);
    // Value() is called on an rvalue so that the pointer can be moved out.
    std::unique_ptr<int> owned = std::move(made).Value();
    EXPECT_EQ(*owned, 3);

    // A string value is a success, never mistaken for a message.
    Result<std::string> text = std::string("hello");
    EXPECT_TRUE(text);
    EXPECT_EQ(*text, "hello");
}

}  // namespace
}  // namespace Engine
