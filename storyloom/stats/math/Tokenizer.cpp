/*
 * Splits arithmetic text into tokens, one at a time, without copying the text. The constructor
 * reads the first token; after that a NextToken call skips white space from pos_, sets token_ and
 * leaves pos_ just past what it took. Plain numbers go through ReadNumber, which also sets number_
 * and slot_. The first failure fills error_ and holds token_ at EOF_ for good, so a caller that
 * meets EOF_ has to look at error() to tell the end of the text from a failure.
 */
#include "storyloom/stats/math/Tokenizer.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Storyloom::Core::Math {

const char* ToString(Token token) {
    switch (token) {
        case Token::EOF_:
            return "EOF";
        case Token::Add:
            return "Add";
        case Token::Subtract:
            return "Subtract";
        case Token::Multiply:
            return "Multiply";
        case Token::Divide:
            return "Divide";
        case Token::OpenParens:
            return "OpenParens";
        case Token::CloseParens:
            return "CloseParens";
        case Token::Number:
            return "Number";
    }
    return "?";
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

size_t WhiteSpaceLength(std::string_view s) {
    // Bytes are compared as unsigned: where char is signed, 0xC2 would read as a negative number
    // and match none of the constants below.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return 0;
    // The range '\t' to '\r' is bytes 9 to 13: tab, line feed, vertical tab, form feed and
    // carriage return.
    if (b(0) == ' ' || (b(0) >= '\t' && b(0) <= '\r')) return 1;
    if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (s.size() >= 3) {
        if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // ogham space mark
        // U+2000 to U+200A, then the line separator U+2028, the paragraph separator U+2029 and the
        // narrow no-break space U+202F.
        if (b(0) == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
            return 3;
        if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
        if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // ideographic space
    }
    return 0;
}

namespace {

// The whole UTF-8 sequence that starts at `s`, so that a message shows the character, not a byte.
std::string_view CharacterAt(std::string_view s) {
    const unsigned char lead = static_cast<unsigned char>(s[0]);
    // The lead byte gives the length: 0xE2 means 3 bytes. A stray continuation byte, below 0xC0,
    // counts as one.
    size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Text cut off in the middle of a sequence yields just the bytes that are there.
    n = std::min(n, s.size());
    // Continuation bytes look like 10xxxxxx. Stopping at the first other byte keeps a broken
    // sequence from swallowing the character after it.
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return s.substr(0, i);
    return s.substr(0, n);
}

}  // namespace

Tokenizer::Tokenizer(std::string_view text, bool slots) : text_(text), slots_(slots) {
    NextToken();
}

void Tokenizer::NextToken() {
    if (!error_.empty()) return;
    while (pos_ < text_.size()) {
        const size_t space = WhiteSpaceLength(text_.substr(pos_));
        if (space == 0) break;
        pos_ += space;
    }
    if (pos_ >= text_.size()) {
        token_ = Token::EOF_;
        return;
    }
    const char c = text_[pos_];
    switch (c) {
        case '(':
            token_ = Token::OpenParens;
            break;
        case ')':
            token_ = Token::CloseParens;
            break;
        case '*':
            token_ = Token::Multiply;
            break;
        case '+':
            token_ = Token::Add;
            break;
        case '-':
            token_ = Token::Subtract;
            break;
        case '/':
            token_ = Token::Divide;
            break;
        default:
            if (c == '$' && slots_) {
                // For "$12+1" the loop steps over '$', collects 12 and stops on '+'. The return
                // below then matters: a break would reach the final ++pos_ and lose the '+'.
                int slot = 0;
                while (++pos_ < text_.size() && IsDigit(text_[pos_])) slot = slot * 10 + (text_[pos_] - '0');
                slot_ = slot;
                number_ = 0;
                token_ = Token::Number;
                return;
            }
            if (IsDigit(c) || c == '.') {
                // On failure ReadNumber sets error_ but leaves token_ as it was, so the switch to
                // EOF_ happens here.
                if (!ReadNumber()) token_ = Token::EOF_;
                return;
            }
            error_ = "Unexpected character: " + std::string(CharacterAt(text_.substr(pos_)));
            token_ = Token::EOF_;
            return;
    }
    // Reached by the one-character tokens alone; slots, numbers and errors have returned already.
    ++pos_;
}

bool Tokenizer::ReadNumber() {
    // Digits, and '.' unless the character just taken was a '.': "1..2" is 1. then .2.
    const size_t start = pos_;
    while (pos_ < text_.size() &&
           (IsDigit(text_[pos_]) || (text_[pos_] == '.' && (pos_ == start || text_[pos_ - 1] != '.'))))
        ++pos_;
    const std::string_view digits = text_.substr(start, pos_ - start);
    size_t dots = 0, digitCount = 0;
    for (char d : digits) (d == '.' ? dots : digitCount) += 1;
    // "1.2.3" is taken whole by the loop above, since its dots are not adjacent, and fails here
    // with two dots. A lone "." fails for having no digit.
    if (dots > 1 || digitCount == 0) {
        error_ = "Not a number: " + std::string(digits);
        return false;
    }
    float value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // As a float parser reads it: too large is infinity, too small is zero. Too large has a
        // non-zero digit before the point.
        const std::string_view whole = digits.substr(0, digits.find('.'));
        // from_chars leaves value untouched when out of range, so it is chosen here. A 1 followed
        // by forty zeros becomes infinity; "0." followed by sixty zeros and a 1 has only '0'
        // before the point and becomes 0. With no digits before the point, whole is empty and the
        // result is also 0.
        value = whole.find_first_not_of('0') != std::string_view::npos
                    ? std::numeric_limits<float>::infinity()
                    : 0.0f;
    } else if (ec != std::errc() || end != digits.data() + digits.size()) {
        error_ = "Not a number: " + std::string(digits);
        return false;
    }
    number_ = value;
    // Clears the slot of an earlier "$n" token, so that this number is not taken for a slot.
    slot_ = -1;
    token_ = Token::Number;
    return true;
}

}  // namespace Storyloom::Core::Math
