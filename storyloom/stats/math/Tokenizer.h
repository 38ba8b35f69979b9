#pragma once
/// Reads arithmetic text as tokens: numbers (digits with at most one '.', read in single
/// precision), the four operators and parentheses. White space between tokens is skipped; any
/// other character is an error ("Unexpected character: ," and so on), a NUL included: the text
/// ends where its length says, never at a NUL.

#include <string>
#include <string_view>

namespace Storyloom::Core::Math {

/// The length in bytes of the white-space character at the start of `text` (ASCII blanks and
/// Unicode space separators, in UTF-8), or 0 when it starts with anything else.
size_t WhiteSpaceLength(std::string_view text);

enum class Token : unsigned char {
    EOF_ = 0,
    Add,
    Subtract,
    Multiply,
    Divide,
    OpenParens,
    CloseParens,
    Number
};
/// "EOF", "Add", ... "Number": the names error messages use.
const char* ToString(Token token);

class Tokenizer {
public:
    /// Reads the first token at once, as `NextToken` does. With `slots`, "$3" reads as a Number
    /// token standing for slot 3 of the values given at evaluation (for compiled formulas; a
    /// designer's text never holds slots, and without `slots` '$' is an unexpected character).
    explicit Tokenizer(std::string_view text, bool slots = false);

    Token currentToken() const { return token_; }
    /// The value of the current Number token.
    float number() const { return number_; }
    /// The slot the current Number token stands for, or -1 for a plain number.
    int slot() const { return slot_; }
    /// The error met by the last read (the current token is then EOF); empty while none.
    const std::string& error() const { return error_; }

    /// Moves to the next token. After an error, or at the end, stays at EOF.
    void NextToken();

private:
    bool ReadNumber();

    std::string_view text_;
    size_t pos_ = 0;
    Token token_ = Token::EOF_;
    float number_ = 0;
    int slot_ = -1;
    bool slots_ = false;
    std::string error_;
};

}  // namespace Storyloom::Core::Math
