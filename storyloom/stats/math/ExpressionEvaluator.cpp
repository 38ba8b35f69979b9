/*
 * Evaluates a text by compiling it with a fresh Parser and running the result once, so nothing is
 * kept between calls.
 */
#include "storyloom/stats/math/ExpressionEvaluator.h"

#include "storyloom/stats/math/Parser.h"

namespace Storyloom::Core {

Engine::Result<float> Math::Expression::Evaluate(std::string_view expression) {
    return Parser(expression).Evaluate();
}

Engine::Result<float> ExpressionEvaluator::Evaluate(std::string_view expression) {
    return Math::Expression::Evaluate(expression);
}

}  // namespace Storyloom::Core
