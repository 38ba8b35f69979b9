/*
 * Compiles arithmetic text to postfix nodes by recursive descent and runs them on a stack of
 * values. Each precedence level reads its operands through the next tighter one, then emits its
 * operator; ParseLeaf goes back to the loosest level for a parenthesis. A Parse method that
 * returns false has left a message in error_, and its callers just pass the false on. Emit tracks
 * the stack depth, from which Program::Evaluate sizes its buffer.
 */
#include "storyloom/stats/math/Parser.h"

#include <algorithm>

namespace Storyloom::Core::Math {

float Program::Evaluate(const float* slots) const {
    // Most expressions need a handful of slots; a long chain of right-nested parentheses more.
    float small[32];
    std::vector<float> large;
    float* stack = small;
    // The loop below checks no bounds; it relies on stackDepth_ as Emit counted it.
    if (stackDepth_ > std::size(small)) {
        large.resize(stackDepth_);
        stack = large.data();
    }
    size_t top = 0;  // values on the stack
    for (const Node& node : nodes_) {
        switch (node.kind) {
            case Node::Kind::Number:
                stack[top++] = node.number;
                break;
            case Node::Kind::Slot:
                // The caller must pass slots that reach this index whenever the text uses them.
                stack[top++] = slots[node.slot];
                break;
            case Node::Kind::Negate:
                stack[top - 1] = -stack[top - 1];
                break;
            case Node::Kind::Add:
                --top, stack[top - 1] = stack[top - 1] + stack[top];
                break;
            case Node::Kind::Subtract:
                // After the decrement stack[top] is the right operand: for 7 - 2 the stack goes
                // from 7, 2 to 5.
                --top, stack[top - 1] = stack[top - 1] - stack[top];
                break;
            case Node::Kind::Multiply:
                --top, stack[top - 1] = stack[top - 1] * stack[top];
                break;
            case Node::Kind::Divide:
                --top, stack[top - 1] = stack[top - 1] / stack[top];
                break;
        }
    }
    // A Program without nodes evaluates to 0.
    return top == 1 ? stack[0] : 0.0f;
}

Engine::Result<Program> Parser::ParseExpression() {
    program_ = Program();
    depth_ = 0;
    if (!TokenizerFailed() && ParseAddSubtract(0) && tokenizer_.currentToken() != Token::EOF_)
        Failed("Unexpected characters at end of expression");
    if (!error_.empty()) return Engine::Fail(error_);
    return std::move(program_);
}

Engine::Result<float> Parser::Evaluate() {
    Engine::Result<Program> program = ParseExpression();
    if (!program) return Engine::Fail(program.Error());
    return program->Evaluate();
}

bool Parser::ParseAddSubtract(int depth) {
    if (!ParseMultiplyDivide(depth)) return false;
    for (Token t = tokenizer_.currentToken(); t == Token::Add || t == Token::Subtract;
         t = tokenizer_.currentToken()) {
        // The loop's t keeps the operator, since NextToken replaces the current token. Emitting
        // inside the loop groups to the left: 8 - 3 - 2 becomes 8 3 - 2 -, which is 3.
        tokenizer_.NextToken();
        if (!ParseMultiplyDivide(depth)) return false;
        Emit(t == Token::Add ? Node::Kind::Add : Node::Kind::Subtract);
    }
    return true;
}

bool Parser::ParseMultiplyDivide(int depth) {
    if (!ParseUnary(depth)) return false;
    for (Token t = tokenizer_.currentToken(); t == Token::Multiply || t == Token::Divide;
         t = tokenizer_.currentToken()) {
        tokenizer_.NextToken();
        if (!ParseUnary(depth)) return false;
        Emit(t == Token::Multiply ? Node::Kind::Multiply : Node::Kind::Divide);
    }
    return true;
}

bool Parser::ParseUnary(int depth) {
    // Signs are read in a loop, not by recursion: any run of them is safe. Negating twice gives
    // back the same bits, so one negation per odd count is exact.
    bool negate = false;
    for (;;) {
        if (TokenizerFailed()) return false;
        if (tokenizer_.currentToken() == Token::Add) {
            tokenizer_.NextToken();
        } else if (tokenizer_.currentToken() == Token::Subtract) {
            negate = !negate;
            tokenizer_.NextToken();
        } else {
            break;
        }
    }
    if (!ParseLeaf(depth)) return false;
    // Emitted after the whole operand: -(1 + 2) becomes 1 2 + and then the negation.
    if (negate) Emit(Node::Kind::Negate);
    return true;
}

bool Parser::ParseLeaf(int depth) {
    switch (tokenizer_.currentToken()) {
        case Token::OpenParens:
            // Only a parenthesis makes the Parse methods recurse, so limiting depth here bounds
            // the call stack.
            if (depth >= kMaxNesting) return Failed("Parentheses nested deeper than 256 levels");
            tokenizer_.NextToken();
            if (!ParseAddSubtract(depth + 1)) return false;
            if (tokenizer_.currentToken() != Token::CloseParens) {
                // Text the tokenizer rejected is reported with its own message instead of as a
                // missing parenthesis.
                if (TokenizerFailed()) return false;
                return Failed("Missing close parenthesis");
            }
            tokenizer_.NextToken();
            return !TokenizerFailed();
        case Token::Number:
            if (tokenizer_.slot() >= 0) {
                Emit(Node::Kind::Slot, 0, tokenizer_.slot());
            } else {
                Emit(Node::Kind::Number, tokenizer_.number());
            }
            tokenizer_.NextToken();
            return !TokenizerFailed();
        default:
            if (TokenizerFailed()) return false;
            return Failed(std::string("Unexpected token: ") + ToString(tokenizer_.currentToken()));
    }
}

bool Parser::TokenizerFailed() {
    if (tokenizer_.error().empty()) return false;
    if (error_.empty()) error_ = tokenizer_.error();
    return true;
}

bool Parser::Failed(std::string message) {
    // The first message is kept, as it is the one nearest the cause.
    if (error_.empty()) error_ = std::move(message);
    return false;
}

void Parser::Emit(Node::Kind kind, float number, int slot) {
    program_.nodes_.push_back({kind, number, slot});
    // A value adds one to the stack, a binary operator turns two into one, and a negation changes
    // nothing: 1 + 2 * 3 pushes three values before its first operator, so stackDepth_ is 3.
    if (kind == Node::Kind::Number || kind == Node::Kind::Slot) {
        program_.stackDepth_ = std::max(program_.stackDepth_, ++depth_);
    } else if (kind != Node::Kind::Negate) {
        --depth_;
    }
}

}  // namespace Storyloom::Core::Math
