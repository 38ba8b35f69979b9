#pragma once
/// Arithmetic text compiled once and evaluated as often as needed, in single precision.
///
///   expression := add ; then the end of the text ("Unexpected characters at end of expression")
///   add        := multiply { ('+' | '-') multiply }    left-associative
///   multiply   := unary { ('*' | '/') unary }          left-associative
///   unary      := { '+' } [ '-' unary ] | leaf          "-2 * 3" is (-2) * 3; "2--3" is 5
///   leaf       := '(' add ')' ("Missing close parenthesis") | number ("Unexpected token: EOF", ...)
///
/// The compiled form is postfix, so evaluating never recurses: a sum of a hundred thousand terms
/// is as safe as a short one. Parentheses nest at most `Parser::kMaxNesting` deep. Division by zero
/// gives an infinity or NaN, as float arithmetic does; it is no error.

#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "storyloom/stats/math/Tokenizer.h"

namespace Storyloom::Core::Math {

/// One step of a compiled expression: push a number, or apply an operator to the values on top of
/// the stack (negate the top; combine the two topmost, the lower one being the left operand).
struct Node {
    enum class Kind : unsigned char { Number, Slot, Negate, Add, Subtract, Multiply, Divide };
    Kind kind = Kind::Number;
    float number = 0;
    int slot = 0;  ///< for Slot: which of the given values to push
};

/// A compiled expression.
class Program {
public:
    /// `slots` holds the values of the "$N" slots of a text parsed with slots.
    float Evaluate(const float* slots = nullptr) const;
    const std::vector<Node>& Nodes() const { return nodes_; }

private:
    friend class Parser;
    std::vector<Node> nodes_;
    size_t stackDepth_ = 0;  ///< the most values on the stack at once
};

class Parser {
public:
    /// Parentheses nested deeper than this are an error, so that no text can exhaust the stack.
    static constexpr int kMaxNesting = 256;

    explicit Parser(std::string_view text, bool slots = false) : tokenizer_(text, slots) {}

    /// The whole text compiled, or the first error met.
    Engine::Result<Program> ParseExpression();
    /// Parses, then evaluates.
    Engine::Result<float> Evaluate();

private:
    bool ParseAddSubtract(int depth);
    bool ParseMultiplyDivide(int depth);
    bool ParseUnary(int depth);
    bool ParseLeaf(int depth);
    bool Failed(std::string message);
    bool TokenizerFailed();
    void Emit(Node::Kind kind, float number = 0, int slot = 0);

    Tokenizer tokenizer_;
    Program program_;
    size_t depth_ = 0;  ///< values on the stack after the nodes emitted so far
    std::string error_;
};

}  // namespace Storyloom::Core::Math
