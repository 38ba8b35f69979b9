#pragma once
/// Plain arithmetic text in, a single-precision number out: numbers, + - * /, unary signs and
/// parentheses (the grammar is in Parser.h). A malformed text gives one of these messages and no
/// value: "Unexpected character: X", "Unexpected token: EOF" (or another token's name), "Missing
/// close parenthesis", "Unexpected characters at end of expression", "Not a number: 1.5.2",
/// "Parentheses nested deeper than 256 levels".

#include <string_view>

#include "platform/core/Result.h"

namespace Storyloom::Core {

namespace Math {
struct Expression {
    static Engine::Result<float> Evaluate(std::string_view expression);
};
}  // namespace Math

struct ExpressionEvaluator {
    /// The same as `Math::Expression::Evaluate`.
    static Engine::Result<float> Evaluate(std::string_view expression);
};

}  // namespace Storyloom::Core
