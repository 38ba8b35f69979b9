/*
 * Formats integers and floating-point values as text under a format string and a Culture, and
 * parses such text back. ParseSpecifier tells standard formats from custom ones; the value becomes
 * a Number, decimal digits with a scale, which NumberToString or FormatCustom lays out. In
 * standard formats floating-point digits are rounded by std::to_chars while the Number is made,
 * integer digits later by RoundNumber. Parsing runs the other way: ScanNumber turns
 * culture-dependent text into plain ASCII, which std::from_chars converts. Nothing is kept between
 * calls.
 */
#include "platform/text/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace Engine {

namespace {

// A decimal number as the formatters see it: value = 0.digits × 10^scale. `digits` has no leading
// or trailing zeros and is empty for zero; a zero may still be negative when it came from a
// floating-point value, which is how "-0" and "-0.00" come out.
struct Number {
    // 123.45 is "12345" with scale 3, 1200 is "12" with scale 4, and 0.0012 is "12" with scale -2.
    // Zeros cut from the end are supplied again by DigitAt.
    std::string digits;
    int scale = 0;
    bool negative = false;
    // Decides what becomes of a negative value rounded to zero: a floating-point one keeps its
    // sign, an integer loses it.
    bool floating = true;
};

// Also bounds the buffer in MakeNumber: a large double has 309 integer digits and "P999" asks for
// 1001 decimals, 1311 characters with the point. Raise it only together with that buffer.
constexpr int kMaxPrecision = 999;
// Digits .NET keeps for custom formats, and the digit counts below which "G" stays in fixed notation.
constexpr int kDoubleCustomDigits = 15;
// More digits would show the binary error: 0.1f is 0.100000001 at nine digits but 0.1 at seven.
constexpr int kFloatCustomDigits = 7;
// Seventeen significant digits tell any two doubles apart, as nine do for floats. Here the counts
// also set where fixed notation ends: 1e16 prints in full, 1e17 as "1E+17".
constexpr int kDoubleRoundTripDigits = 17;
constexpr int kFloatRoundTripDigits = 9;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for stray continuation bytes).
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Reads the digits of std::to_chars output ("1.25e+02", "0.0012", "123") into `n`.
void ReadDigits(std::string_view text, Number& n) {
    std::string all;
    int intDigits = 0;
    bool point = false;
    int exponent = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            all.push_back(c);
            if (!point) ++intDigits;
        } else if (c == '.') {
            point = true;
        } else if (c == 'e' || c == 'E') {
            size_t j = i + 1;
            bool negative = false;
            // The sign is read by hand because std::from_chars does not accept a plus.
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
            std::from_chars(text.data() + j, text.data() + text.size(), exponent);
            if (negative) exponent = -exponent;
            break;
        }
    }
    size_t first = all.find_first_not_of('0');
    // The value was rounded to nothing, such as 0.001 at two decimals. The sign stays as the
    // caller set it.
    if (first == std::string::npos) {
        n.digits.clear();
        n.scale = 0;
        return;
    }
    size_t last = all.find_last_not_of('0');
    n.digits = all.substr(first, last - first + 1);
    // "1.25e+02" gives 1 - 0 + 2 = 3, so 0.125 × 10^3; "0.0012" gives 1 - 3 + 0 = -2, where 3 is
    // the number of leading zeros dropped.
    n.scale = intDigits - static_cast<int>(first) + exponent;
}

// Digits of a finite floating-point value. Mode: shortest round trip (precision < 0), `precision`
// significant digits, or `precision` digits after the decimal point.
enum class DigitMode { Shortest, Significant, Decimals };

template <class T>
Number MakeNumber(T value, DigitMode mode, int precision) {
    Number n;
    // signbit also sees the sign of -0.0, which a comparison with zero would miss.
    n.negative = std::signbit(value);
    if (value == 0) return n;
    T magnitude = std::fabs(value);
    // Fixed notation of 1e308 with 999 decimals needs about 1310 characters.
    std::array<char, 1400> buffer;
    std::to_chars_result r{};
    char* begin = buffer.data();
    char* end = buffer.data() + buffer.size();
    switch (mode) {
        case DigitMode::Shortest:
            // Without a precision, to_chars writes the fewest digits that read back as the same
            // value.
            r = std::to_chars(begin, end, magnitude, std::chars_format::scientific);
            break;
        case DigitMode::Significant:
            // In scientific form to_chars counts the digits after the point, hence one less than
            // the significant digits wanted.
            r = std::to_chars(begin, end, magnitude, std::chars_format::scientific,
                              std::max(precision, 1) - 1);
            break;
        case DigitMode::Decimals:
            // Rounds the exact binary value once: the double 2.675 is stored slightly below that
            // and gives 2.67 at two decimals.
            r = std::to_chars(begin, end, magnitude, std::chars_format::fixed, precision);
            break;
    }
    if (r.ec != std::errc()) return n;  // cannot happen with this buffer size
    ReadDigits(std::string_view(begin, static_cast<size_t>(r.ptr - begin)), n);
    return n;
}

Number MakeNumber(int64_t value) {
    Number n;
    n.floating = false;
    n.negative = value < 0;
    // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not fit in
    // int64_t.
    uint64_t magnitude = n.negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (magnitude == 0) return n;
    std::string digits = std::to_string(magnitude);
    // Taken before the trailing zeros go: 1200 has scale 4 and digits "12".
    n.scale = static_cast<int>(digits.size());
    digits.erase(digits.find_last_not_of('0') + 1);
    n.digits = std::move(digits);
    return n;
}

// Cuts the digits to `pos` digits. Digits that are already correctly rounded (standard formats of
// floating-point values) are only cut; others round half away from zero.
void RoundNumber(Number& n, int pos, bool correctlyRounded) {
    // `pos` may be negative, when the value lies wholly below the last place kept; no digit is
    // then looked at and the result is zero.
    int len = static_cast<int>(n.digits.size());
    int i = 0;
    while (i < pos && i < len) ++i;
    // Rounding up passes over nines: "1995" cut to three digits sees the 5, steps back over both
    // nines and raises the 1, leaving "2" at the same scale.
    if (i == pos && i < len && !correctlyRounded && n.digits[i] >= '5') {
        while (i > 0 && n.digits[i - 1] == '9') --i;
        if (i > 0) {
            n.digits[i - 1]++;
        } else {
            // Nothing but nines: "999" cut to two digits becomes "1" with the scale one higher, so
            // 9.99 turns into 10.
            n.scale++;
            n.digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && n.digits[i - 1] == '0') --i;
    }
    n.digits.resize(static_cast<size_t>(i));
    // Restores the form that stands for zero, no digits and scale 0, on which the layout functions
    // rely.
    if (i == 0) {
        n.scale = 0;
        if (!n.floating) n.negative = false;  // integers have no negative zero
    }
}

// Past the end it returns '0' and leaves `index` where it is, so zeros that were stripped
// reappear.
char DigitAt(const Number& n, size_t& index) {
    return index < n.digits.size() ? n.digits[index++] : '0';
}

// A `minDigits` of -1, the mark for no precision, pads nothing.
void AppendPadded(std::string& out, uint64_t value, int minDigits) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

void AppendExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign,
                    const Culture& c) {
    out += expChar;
    if (value < 0) {
        out += c.negativeSign;
        value = -value;
    } else if (positiveSign) {
        out += c.positiveSign;
    }
    AppendPadded(out, static_cast<uint64_t>(value), minDigits);
}

// Inserts the culture's group separators into a run of integer digits.
std::string Group(const std::string& digits, const Culture& c) {
    // Sizes run from the right, and the last one repeats; a size of 0 ends the grouping. With {3,
    // 2}, "1234567" is cut at 4 and then at 2, giving "12,34,567".
    const std::vector<int>& sizes = c.groupSizes;
    if (sizes.empty() || c.groupSeparator.empty()) return digits;
    std::vector<size_t> cuts;  // positions, from the right, before which a separator goes
    size_t pos = digits.size();
    size_t gi = 0;
    int size = sizes[0];
    // Strictly greater, so that no separator lands in front of the first digit.
    while (size > 0 && pos > static_cast<size_t>(size)) {
        pos -= static_cast<size_t>(size);
        cuts.push_back(pos);
        if (gi + 1 < sizes.size()) size = sizes[++gi];
    }
    std::string out;
    out.reserve(digits.size() + cuts.size() * c.groupSeparator.size());
    size_t start = 0;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        out.append(digits, start, *it - start);
        out += c.groupSeparator;
        start = *it;
    }
    out.append(digits, start, std::string::npos);
    return out;
}

// Writes the magnitude only; callers add the sign. The digits must already be rounded to
// `decimals`, since surplus digits are simply not written.
void FormatFixed(std::string& out, const Number& n, int decimals, bool grouped, const Culture& c) {
    size_t index = 0;
    int digPos = n.scale;
    if (digPos > 0) {
        std::string intPart;
        for (; digPos > 0; --digPos) intPart += DigitAt(n, index);
        out += grouped ? Group(intPart, c) : intPart;
    } else {
        out += '0';
    }
    if (decimals > 0) {
        out += c.decimalSeparator;
        // A negative scale counts the zeros between the point and the first digit: 0.0012 has
        // scale -2, so "00" comes before "12".
        if (digPos < 0) {
            int zeros = std::min(-digPos, decimals);
            out.append(static_cast<size_t>(zeros), '0');
            decimals -= zeros;
        }
        for (; decimals > 0; --decimals) out += DigitAt(n, index);
    }
}

void FormatScientific(std::string& out, const Number& n, int maxDigits, char expChar, const Culture& c) {
    size_t index = 0;
    out += DigitAt(n, index);
    if (maxDigits != 1) out += c.decimalSeparator;  // "E0" has no decimal point
    while (--maxDigits > 0) out += DigitAt(n, index);
    // The scale counts from a point before the first digit, but here the point comes after it,
    // hence one less: 123.45 has scale 3 and exponent 2.
    int exponent = n.digits.empty() ? 0 : n.scale - 1;
    AppendExponent(out, exponent, expChar, 3, true, c);
}

void FormatGeneral(std::string& out, const Number& n, int maxDigits, char expChar, const Culture& c) {
    int digPos = n.scale;
    bool scientific = false;
    // 0.0001 has scale -3 and stays fixed, while 0.00001 has -4 and becomes "1E-05". On the high
    // side, 123456 at three digits has scale 6 and becomes "1.23E+05".
    if (digPos > maxDigits || digPos < -3) {
        digPos = 1;
        scientific = true;
    }
    size_t index = 0;
    if (digPos > 0) {
        for (; digPos > 0; --digPos) out += DigitAt(n, index);
    } else {
        out += '0';
    }
    // Rounding stripped the trailing zeros, so a whole number has no digits left here and gets no
    // decimal point.
    if (index < n.digits.size() || digPos < 0) {
        out += c.decimalSeparator;
        for (; digPos < 0; ++digPos) out += '0';
        while (index < n.digits.size()) out += n.digits[index++];
    }
    if (scientific) AppendExponent(out, n.scale - 1, expChar, 2, true, c);
}

void FormatNumberPattern(std::string& out, const Number& n, int decimals, const Culture& c) {
    if (!n.negative) {
        FormatFixed(out, n, decimals, true, c);
        return;
    }
    // Parentheses, or the sign before or after, with or without a space; a value outside the
    // listed cases falls back to a leading sign.
    switch (c.numberNegativePattern) {
        case 0:
            out += '(';
            FormatFixed(out, n, decimals, true, c);
            out += ')';
            break;
        case 2:
            out += c.negativeSign + " ";
            FormatFixed(out, n, decimals, true, c);
            break;
        case 3:
            FormatFixed(out, n, decimals, true, c);
            out += c.negativeSign;
            break;
        case 4:
            FormatFixed(out, n, decimals, true, c);
            out += " " + c.negativeSign;
            break;
        default:
            out += c.negativeSign;
            FormatFixed(out, n, decimals, true, c);
            break;
    }
}

void FormatPercent(std::string& out, const Number& n, int decimals, const Culture& c) {
    // In these layouts '#' stands for the number, '-' for the culture's negative sign and '%' for
    // its percent symbol; spaces are copied. The index is clamped so that an odd culture value
    // can't run past the table.
    static constexpr const char* kPositive[] = {"# %", "#%", "%#", "% #"};
    static constexpr const char* kNegative[] = {"-# %", "-#%",  "-%#",  "%-#",  "%#-",  "#-%",
                                                "#%-",  "-% #", "# %-", "% #-", "% -#", "#- %"};
    const char* pattern = n.negative ? kNegative[std::clamp(c.percentNegativePattern, 0, 11)]
                                     : kPositive[std::clamp(c.percentPositivePattern, 0, 3)];
    for (const char* p = pattern; *p; ++p) {
        switch (*p) {
            case '#':
                FormatFixed(out, n, decimals, true, c);
                break;
            case '-':
                out += c.negativeSign;
                break;
            case '%':
                out += c.percentSymbol;
                break;
            default:
                out += *p;
                break;
        }
    }
}

// Standard formats E, F, G, N, P over a prepared number. `precision` < 0 means the default;
// for "G" it is the digit count beyond which the text switches to scientific notation.
void NumberToString(std::string& out, Number& n, char fmt, int precision, const Culture& c,
                    bool correctlyRounded) {
    switch (Upper(fmt)) {
        case 'F':
            if (precision < 0) precision = c.numberDecimalDigits;
            // Scale plus precision is the number of digits kept: 12.345 has scale 2, so two
            // decimals keep four digits.
            RoundNumber(n, n.scale + precision, correctlyRounded);
            if (n.negative) out += c.negativeSign;
            FormatFixed(out, n, precision, false, c);
            break;
        case 'N':
            if (precision < 0) precision = c.numberDecimalDigits;
            RoundNumber(n, n.scale + precision, correctlyRounded);
            FormatNumberPattern(out, n, precision, c);
            break;
        case 'E':
            if (precision < 0) precision = 6;
            // Counts the digit before the point as well: "E2" keeps three digits.
            ++precision;
            RoundNumber(n, precision, correctlyRounded);
            if (n.negative) out += c.negativeSign;
            FormatScientific(out, n, precision, fmt, c);
            break;
        case 'G':
            // Callers pass at least 1 here: FormatInteger handles a missing or zero precision
            // itself, and FormatFloating replaces it.
            RoundNumber(n, precision, correctlyRounded);
            if (n.negative) out += c.negativeSign;
            FormatGeneral(out, n, precision, fmt == 'G' ? 'E' : 'e', c);
            break;
        case 'P':
            if (precision < 0) precision = c.percentDecimalDigits;
            // Multiplies by 100 without touching the digits: 0.123 moves from scale 0 to 2 and
            // reads 12.3.
            n.scale += 2;
            RoundNumber(n, n.scale + precision, correctlyRounded);
            FormatPercent(out, n, precision, c);
            break;
    }
}

// ---- custom formats ------------------------------------------------------------------------

bool IsPerMille(std::string_view f, size_t i) {
    return f.substr(i, 3) == "\u2030";
}

// Steps `src` past the literal that `ch` (just read at f[src - 1]) opens: a quoted run up to the
// matching quote, or the one character after a backslash.
void SkipLiteral(std::string_view f, size_t& src, char ch) {
    if (ch == '\\') {
        if (src < f.size()) src++;
        return;
    }
    // Stops just past the closing quote, or at the end of the format when there is none.
    while (src < f.size() && f[src++] != ch) {
    }
}

// Start of the section for a positive (0), negative (1) or zero (2) value; 0 when it is missing
// or empty, so that the first section serves.
size_t FindSection(std::string_view f, int section) {
    if (section == 0) return 0;
    size_t src = 0;
    while (src < f.size()) {
        char ch = f[src++];
        switch (ch) {
            case '\'':
            case '"':
            case '\\':
                SkipLiteral(f, src, ch);
                break;
            case ';':
                // Counts separators down to the section wanted. In "0.0;(0.0);zero" the negative
                // section starts at 4 and the zero section at 10; a ';' in quotes or after a
                // backslash is not counted.
                if (--section != 0) break;
                if (src < f.size() && f[src] != ';') return src;
                return 0;
            default:
                break;
        }
    }
    return 0;
}

// Goes over the chosen section twice: first to count placeholders and round `n` to fit them, then
// to write. Both passes must step over literals, exponents and the per-mille sign alike, or the
// counts would not match what is written. `n` is changed on the way.
std::string FormatCustom(Number& n, std::string_view f, const Culture& c) {
    size_t section = FindSection(f, n.digits.empty() ? 2 : n.negative ? 1 : 0);
    int digitCount, decimalPos, firstDigit, lastDigit, thousandPos, scaleAdjust;
    int thousandCount = 0;
    bool scientific, thousandSeps;

    // Measure the section: placeholders, decimal point, grouping and scaling; then round.
    while (true) {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = INT_MAX;
        lastDigit = 0;
        scientific = false;
        thousandPos = -1;
        thousandSeps = false;
        scaleAdjust = 0;
        size_t src = section;
        while (src < f.size() && f[src] != ';') {
            char ch = f[src++];
            switch (ch) {
                case '#':
                    digitCount++;
                    break;
                case '0':
                    // Notes the placeholder index of the first '0' and the index just past the
                    // last one; between them zeros are forced out.
                    if (firstDigit == INT_MAX) firstDigit = digitCount;
                    digitCount++;
                    lastDigit = digitCount;
                    break;
                case '.':
                    if (decimalPos < 0) decimalPos = digitCount;
                    break;
                case ',':
                    // A comma counts only after a placeholder and before the point. In "#,##0,,"
                    // the first is followed by more placeholders and means grouping; the last two
                    // end the integer part and divide by 1000 each, so 1234567890 gives "1,235".
                    if (digitCount > 0 && decimalPos < 0) {
                        if (thousandPos >= 0) {
                            if (thousandPos == digitCount) {
                                thousandCount++;
                                break;
                            }
                            thousandSeps = true;
                        }
                        thousandPos = digitCount;
                        thousandCount = 1;
                    }
                    break;
                case '%':
                    scaleAdjust += 2;
                    break;
                case '\'':
                case '"':
                case '\\':
                    SkipLiteral(f, src, ch);
                    break;
                case 'E':
                case 'e':
                    // An E starts an exponent only when a zero follows, with or without a sign
                    // between; otherwise it is a plain letter.
                    if ((src < f.size() && f[src] == '0') ||
                        (src + 1 < f.size() && (f[src] == '+' || f[src] == '-') && f[src + 1] == '0')) {
                        while (++src < f.size() && f[src] == '0') {
                        }
                        scientific = true;
                    }
                    break;
                default:
                    if (IsPerMille(f, src - 1)) {
                        scaleAdjust += 3;
                        src += 2;
                    }
                    break;
            }
        }
        if (decimalPos < 0) decimalPos = digitCount;
        if (thousandPos >= 0) {
            if (thousandPos == decimalPos)
                scaleAdjust -= thousandCount * 3;  // "0," divides by 1000 per trailing comma
            else
                thousandSeps = true;
        }
        if (!n.digits.empty()) {
            n.scale += scaleAdjust;
            // In fixed layout, keeps the integer digits plus one per decimal placeholder: 12.345
            // with "0.00" gives 2 + 3 - 1 = 4 digits.
            int pos = scientific ? digitCount : n.scale + digitCount - decimalPos;
            RoundNumber(n, pos, false);
            // A value that rounds to nothing counts as zero, so -0.001 with "0.0;(0.0);zero" gives
            // "zero". The new section is measured from the start; this happens once at most, as
            // the next pass finds no digits and takes the other branch.
            if (n.digits.empty()) {
                size_t zeroSection = FindSection(f, 2);
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        } else {
            if (!n.floating) n.negative = false;
            n.scale = 0;
        }
        break;
    }

    // From here positions count down towards the point: 1 is the last integer digit, 0 the first
    // decimal, -1 the second. Zeros are forced from `firstDigit` down to just above `lastDigit`;
    // "0.00#" gives 1 and -2.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos, adjust;
    if (scientific) {
        // In scientific layout the digits fill the placeholders from the left, and the exponent
        // takes up the difference.
        digPos = decimalPos;
        adjust = 0;
    } else {
        digPos = std::max(n.scale, decimalPos);
        // The integer digits less the integer placeholders. 1234 with "00" gives 2, digits to
        // write ahead of the first placeholder; 5 with "000" gives -2, placeholders for which the
        // value has no digit.
        adjust = n.scale - decimalPos;
    }

    // Integer positions (digits still to come) after which a group separator goes.
    std::vector<int> separators;
    if (thousandSeps && !c.groupSeparator.empty() && !c.groupSizes.empty()) {
        size_t gi = 0;
        int total = c.groupSizes[0];
        int size = total;
        int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        int numDigits = std::max(firstDigit, totalDigits);
        // 1234567 in groups of three gives {3, 6}. Writing goes from the left, so the largest
        // position is used first.
        while (numDigits > total && size > 0) {
            separators.push_back(total);
            if (gi + 1 < c.groupSizes.size()) size = c.groupSizes[++gi];
            total += size;
        }
    }
    int sepIndex = static_cast<int>(separators.size()) - 1;
    std::string out;
    auto separatorAfterDigit = [&] {
        // Must run before `digPos` is lowered: with 6 as the next separator position, it follows
        // the digit written at 7.
        if (sepIndex >= 0 && digPos > 1 && digPos == separators[static_cast<size_t>(sepIndex)] + 1) {
            out += c.groupSeparator;
            sepIndex--;
        }
    };

    bool decimalWritten = false;
    size_t cur = 0;
    size_t src = section;
    while (src < f.size() && f[src] != ';') {
        char ch = f[src++];
        // The '.' is included so that 12.5 with ".0" writes its 12 before the point.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // More integer digits than placeholders: they all go before the first placeholder.
            while (adjust > 0) {
                out += DigitAt(n, cur);
                separatorAfterDigit();
                digPos--;
                adjust--;
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char d;
                if (adjust < 0) {
                    adjust++;
                    // The value has no digit at this place. '0' is written from the first forced
                    // position on, and nothing before it: 5 with "#000" gives "005".
                    d = digPos <= firstDigit ? '0' : '\0';
                } else {
                    // Once the digits run out, zeros continue down to the last forced place; a
                    // placeholder beyond that writes nothing.
                    d = cur < n.digits.size() ? n.digits[cur++] : digPos > lastDigit ? '0' : '\0';
                }
                if (d != '\0') {
                    out += d;
                    separatorAfterDigit();
                }
                digPos--;
                break;
            }
            case '.':
                if (digPos != 0 || decimalWritten) break;  // only the first decimal point counts
                // The point is left out when nothing follows it: 5 with "0.##" gives "5".
                if (lastDigit < 0 || (decimalPos < digitCount && cur < n.digits.size())) {
                    out += c.decimalSeparator;
                    decimalWritten = true;
                }
                break;
            case '%':
                out += c.percentSymbol;
                break;
            case ',':
                break;
            case '\'':
            case '"':
                while (src < f.size() && f[src] != ch) out += f[src++];
                if (src < f.size()) src++;
                break;
            case '\\':
                if (src < f.size()) {
                    size_t len = std::min(Utf8Length(static_cast<unsigned char>(f[src])), f.size() - src);
                    out.append(f.substr(src, len));
                    src += len;
                }
                break;
            case 'E':
            case 'e': {
                bool positiveSign = false;
                int minDigits = 0;
                if (scientific) {
                    if (src < f.size() && f[src] == '0') {
                        // Counted here because the loop below starts by stepping over this
                        // character; after a sign it steps over the sign instead.
                        minDigits++;  // "E0" reads as "E-0"
                    } else if (src + 1 < f.size() && f[src] == '+' && f[src + 1] == '0') {
                        positiveSign = true;
                    } else if (src + 1 < f.size() && f[src] == '-' && f[src + 1] == '0') {
                        // sign only for negative exponents
                    } else {
                        out += ch;
                        break;
                    }
                    while (++src < f.size() && f[src] == '0') minDigits++;
                    minDigits = std::min(minDigits, 10);
                    // 12345 with "0.00E+00" has scale 5 and one integer placeholder, so the
                    // exponent is 4 and the text "1.23E+04".
                    int exponent = n.digits.empty() ? 0 : n.scale - decimalPos;
                    AppendExponent(out, exponent, ch, minDigits, positiveSign, c);
                    scientific = false;  // only the first exponent is one
                } else {
                    // Copies the sign and zeros that follow as well, so that the zeros are not
                    // taken for placeholders, in step with the first pass.
                    out += ch;
                    if (src < f.size()) {
                        if (f[src] == '+' || f[src] == '-') out += f[src++];
                        while (src < f.size() && f[src] == '0') out += f[src++];
                    }
                }
                break;
            }
            default:
                if (IsPerMille(f, src - 1)) {
                    out += c.perMilleSymbol;
                    src += 2;
                } else {
                    out += ch;
                }
                break;
        }
    }
    // A negative value with its own section gets no sign, as that section brings its own marks:
    // -2.5 with "0.0;(0.0)" gives "(2.5)".
    if (n.negative && section == 0 && (n.scale != 0 || !out.empty())) out.insert(0, c.negativeSign);
    return out;
}

// ---- specifier parsing -----------------------------------------------------------------------

struct Specifier {
    char fmt = 'G';      // '\0' for a custom format
    int precision = -1;  // -1 when none is given
    // Set just for a precision above the limit; text that is no standard format is not an error
    // but a custom format.
    std::string error;
};

// A letter followed by nothing but digits is a standard format, so "F2" gives F with precision 2,
// while "0.00" and "F2x" are custom. Empty text means G without a precision.
Specifier ParseSpecifier(std::string_view f) {
    Specifier s;
    if (f.empty()) return s;
    if (IsAsciiLetter(f[0])) {
        size_t i = 1;
        long value = 0;
        while (i < f.size() && IsDigit(f[i])) {
            value = value * 10 + (f[i] - '0');
            // Checked at each digit, so `value` can't overflow however long the text is.
            if (value > kMaxPrecision) {
                s.fmt = f[0];
                s.error = "format \"" + std::string(f) + "\": precision is larger than " +
                          std::to_string(kMaxPrecision);
                return s;
            }
            ++i;
        }
        if (i == f.size()) {
            s.fmt = f[0];
            s.precision = f.size() == 1 ? -1 : static_cast<int>(value);
            return s;
        }
    }
    s.fmt = '\0';
    return s;
}

Result<std::string> BadSpecifier(std::string_view format, const char* what) {
    return Fail("format \"" + std::string(format) + "\": " + what);
}

template <class T>
Result<std::string> FormatFloating(T value, std::string_view format, const Culture& c) {
    constexpr bool kIsFloat = std::is_same_v<T, float>;
    // These come before the format is read, so a NaN or infinity gives its symbol even under a
    // format that would be refused.
    if (std::isnan(value)) return std::string(c.nanSymbol);
    if (std::isinf(value))
        return std::string(value < 0 ? c.negativeInfinitySymbol : c.positiveInfinitySymbol);
    Specifier specifier = ParseSpecifier(format);
    if (!specifier.error.empty()) return Fail(specifier.error);
    if (specifier.fmt == '\0') {
        Number n =
            MakeNumber(value, DigitMode::Significant, kIsFloat ? kFloatCustomDigits : kDoubleCustomDigits);
        return std::string(FormatCustom(n, format, c));
    }
    std::string out;
    int p = specifier.precision;
    char fmt = specifier.fmt;
    Number n;
    switch (Upper(fmt)) {
        case 'E':
            if (p < 0) p = 6;
            n = MakeNumber(value, DigitMode::Significant, p + 1);
            break;
        case 'F':
        case 'N':
            if (p < 0) p = c.numberDecimalDigits;
            n = MakeNumber(value, DigitMode::Decimals, p);
            break;
        case 'P':
            if (p < 0) p = c.percentDecimalDigits;
            n = MakeNumber(value, DigitMode::Decimals, p + 2);  // the digits of value × 100
            break;
        case 'R':
            // R is G without a precision; a number after R is ignored. The letter's case is kept
            // for the exponent.
            fmt = fmt == 'R' ? 'G' : 'g';
            p = 0;
            [[fallthrough]];
        case 'G':
            if (p <= 0) {
                n = MakeNumber(value, DigitMode::Shortest, 0);
                // Shortest digits, but "pretty" fixed notation up to the round-trip digit count,
                // so that 1e7f reads "10000000" and not "1E+07".
                p = std::max(static_cast<int>(n.digits.size()),
                             kIsFloat ? kFloatRoundTripDigits : kDoubleRoundTripDigits);
            } else {
                n = MakeNumber(value, DigitMode::Significant, p);
            }
            break;
        case 'C':
            return BadSpecifier(format, "the currency format is not supported");
        case 'D':
        case 'X':
            return BadSpecifier(format, "this format applies to integers only");
        default:
            return BadSpecifier(format, "unknown format specifier");
    }
    // The digits were rounded by to_chars, so they are just cut here; a second rounding could push
    // a value up twice.
    NumberToString(out, n, fmt, p, c, true);
    return std::string(std::move(out));
}

// ---- parsing ---------------------------------------------------------------------------------

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view t) {
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
    return t;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

bool StartsWith(std::string_view t, std::string_view prefix) {
    // Without the empty check, a culture with an empty sign or separator would match everywhere.
    return !prefix.empty() && t.substr(0, prefix.size()) == prefix;
}

// Length of a group separator at the start of `t`, or 0. A culture that groups with a no-break
// space also takes the other no-break space and a plain space, since people type those.
size_t GroupSeparatorAt(std::string_view t, const Culture& c) {
    if (StartsWith(t, c.groupSeparator)) return c.groupSeparator.size();
    if (c.groupSeparator == "\u202F" || c.groupSeparator == "\u00A0") {
        for (std::string_view alt :
             {std::string_view("\u202F"), std::string_view("\u00A0"), std::string_view(" ")})
            if (StartsWith(t, alt)) return alt.size();
    }
    return 0;
}

enum class Scanned { Bad, Finite, NaN, PositiveInfinity, NegativeInfinity };

// Checks the text and rewrites a finite number as "-123.456e7" for std::from_chars.
// `magnitude` is the decimal exponent of the first significant digit (tells overflow from underflow).
Scanned ScanNumber(std::string_view text, const Culture& c, std::string& ascii, int& magnitude) {
    std::string_view t = Trim(text);
    if (t.empty()) return Scanned::Bad;
    const Culture& inv = Culture::Invariant();
    // Whole symbols are compared before the sign is taken off, because the one for negative
    // infinity may itself start with a sign. The invariant names are accepted under any culture.
    if (EqualsIgnoreCase(t, c.nanSymbol) || EqualsIgnoreCase(t, inv.nanSymbol)) return Scanned::NaN;
    if (EqualsIgnoreCase(t, c.negativeInfinitySymbol) || EqualsIgnoreCase(t, inv.negativeInfinitySymbol))
        return Scanned::NegativeInfinity;
    bool negative = false;
    if (StartsWith(t, c.negativeSign)) {
        negative = true;
        t.remove_prefix(c.negativeSign.size());
    } else if (StartsWith(t, c.positiveSign)) {
        t.remove_prefix(c.positiveSign.size());
    }
    for (std::string_view inf : {std::string_view(c.positiveInfinitySymbol),
                                 std::string_view(inv.positiveInfinitySymbol), std::string_view("\u221E")}) {
        if (EqualsIgnoreCase(t, inf)) return negative ? Scanned::NegativeInfinity : Scanned::PositiveInfinity;
    }

    std::string intDigits, fracDigits;
    size_t i = 0;
    // The decimal separator is tested before the group separator. Group sizes are not checked, so
    // with a comma for groups "1,2,3" reads as 123, but a separator before the first digit ends
    // the scan.
    while (i < t.size()) {
        if (IsDigit(t[i])) {
            intDigits += t[i++];
        } else if (StartsWith(t.substr(i), c.decimalSeparator)) {
            break;
        } else if (size_t len = intDigits.empty() ? 0 : GroupSeparatorAt(t.substr(i), c)) {
            i += len;
        } else {
            break;
        }
    }
    if (StartsWith(t.substr(i), c.decimalSeparator)) {
        i += c.decimalSeparator.size();
        while (i < t.size() && IsDigit(t[i])) fracDigits += t[i++];
    }
    // Either side of the decimal separator may be empty, as in "5." and ".5", but not both.
    if (intDigits.empty() && fracDigits.empty()) return Scanned::Bad;
    int exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (StartsWith(t.substr(i), c.negativeSign)) {
            expNegative = true;
            i += c.negativeSign.size();
        } else if (StartsWith(t.substr(i), c.positiveSign)) {
            i += c.positiveSign.size();
        }
        if (i >= t.size() || !IsDigit(t[i])) return Scanned::Bad;
        while (i < t.size() && IsDigit(t[i])) {
            exponent = std::min(exponent * 10 + (t[i++] - '0'), 1000000);  // saturates far past any range
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != t.size()) return Scanned::Bad;

    std::string all = intDigits + fracDigits;
    size_t first = all.find_first_not_of('0');
    // Counted like Number::scale: "0.001e5" gives 1 - 3 + 5 = 3, as 100 is 0.1 × 10^3.
    magnitude = first == std::string::npos
                    ? 0
                    : static_cast<int>(intDigits.size()) - static_cast<int>(first) + exponent;
    // With a point for groups and a comma for decimals, "-1.234,5" becomes "-1234.5e0".
    ascii.clear();
    if (negative) ascii += '-';
    ascii += intDigits.empty() ? "0" : intDigits;
    if (!fracDigits.empty()) ascii += "." + fracDigits;
    ascii += "e" + std::to_string(exponent);
    return Scanned::Finite;
}

template <class T>
bool ParseFloating(std::string_view text, const Culture& c, T& out) {
    std::string ascii;
    int magnitude = 0;
    switch (ScanNumber(text, c, ascii, magnitude)) {
        case Scanned::Bad:
            return false;
        case Scanned::NaN:
            out = std::numeric_limits<T>::quiet_NaN();
            return true;
        case Scanned::PositiveInfinity:
            out = std::numeric_limits<T>::infinity();
            return true;
        case Scanned::NegativeInfinity:
            out = -std::numeric_limits<T>::infinity();
            return true;
        case Scanned::Finite:
            break;
    }
    T value{};
    // from_chars ignores the process locale and knows just the plain form, which is why the text
    // was rewritten first.
    auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    bool negative = ascii[0] == '-';
    // from_chars leaves `value` unchanged here, so the magnitude tells the two cases apart:
    // "1e400" gives 401 and infinity, "1e-400" gives -399 and zero. The sign is kept, so a tiny
    // negative number becomes -0.
    if (r.ec == std::errc::result_out_of_range) {
        value = magnitude > 0 ? std::numeric_limits<T>::infinity() : T(0);
        if (negative) value = -value;
    } else if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

Result<std::string> FormatDouble(double value, std::string_view format, const Culture& culture) {
    return FormatFloating(value, format, culture);
}

Result<std::string> FormatFloat(float value, std::string_view format, const Culture& culture) {
    // Not routed through FormatDouble: the shortest digits of 0.1f are "0.1", but widened to
    // double they would be 0.10000000149011612.
    return FormatFloating(value, format, culture);
}

Result<std::string> FormatInteger(int64_t value, std::string_view format, const Culture& c,
                                  IntegerWidth width) {
    Specifier specifier = ParseSpecifier(format);
    if (!specifier.error.empty()) return Fail(specifier.error);
    Number n = MakeNumber(value);
    if (specifier.fmt == '\0') return std::string(FormatCustom(n, format, c));
    std::string out;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    switch (Upper(specifier.fmt)) {
        case 'G':
            // Writes the integer in full, without the switch to scientific notation that G with a
            // precision can make.
            if (specifier.precision < 1) {
                if (value < 0) out += c.negativeSign;
                out += std::to_string(magnitude);
                return std::string(std::move(out));
            }
            break;
        case 'D':
            if (value < 0) out += c.negativeSign;
            // The precision counts digits without the sign: -42 with "D5" gives "-00042".
            AppendPadded(out, magnitude, specifier.precision);
            return std::string(std::move(out));
        case 'X': {
            uint64_t bits = static_cast<uint64_t>(value);
            // Negative numbers are shown in two's complement, so the width matters: -1 is eight F
            // digits as Int32 and sixteen otherwise. A value that does not fit in 32 bits keeps
            // its 64.
            if (width == IntegerWidth::Int32 && value >= INT32_MIN && value <= INT32_MAX)
                bits = static_cast<uint32_t>(static_cast<int32_t>(value));
            std::array<char, 20> buffer;
            auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), bits, 16);
            std::string hex(buffer.data(), r.ptr);
            if (specifier.fmt == 'X') std::transform(hex.begin(), hex.end(), hex.begin(), Upper);
            if (static_cast<int>(hex.size()) < specifier.precision)
                out.append(specifier.precision - hex.size(), '0');
            out += hex;
            return std::string(std::move(out));
        }
        case 'E':
        case 'F':
        case 'N':
        case 'P':
            break;
        case 'C':
            return BadSpecifier(format, "the currency format is not supported");
        case 'R':
            return BadSpecifier(format, "the round-trip format applies to floating-point values only");
        default:
            return BadSpecifier(format, "unknown format specifier");
    }
    // The digits are exact, so RoundNumber has to round them: 125 with "E1" gives "1.3E+002".
    NumberToString(out, n, specifier.fmt, specifier.precision, c, false);
    return std::string(std::move(out));
}

bool TryParseNumber(std::string_view text, const Culture& culture, double& out) {
    return ParseFloating(text, culture, out);
}

bool TryParseNumber(std::string_view text, const Culture& culture, float& out) {
    // Converts straight to float; going through double could round twice.
    return ParseFloating(text, culture, out);
}

bool TryParseInteger(std::string_view text, const Culture& c, int64_t& out) {
    std::string_view t = Trim(text);
    bool negative = false;
    if (StartsWith(t, c.negativeSign)) {
        negative = true;
        t.remove_prefix(c.negativeSign.size());
    } else if (StartsWith(t, c.positiveSign)) {
        t.remove_prefix(c.positiveSign.size());
    }
    // Takes plain digits only: group separators, a decimal part, an exponent and a second sign are
    // refused.
    if (t.empty() || !std::all_of(t.begin(), t.end(), IsDigit)) return false;
    uint64_t magnitude = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), magnitude);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    // The negative range reaches one further, to INT64_MIN.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (magnitude > limit) return false;
    // Negates in unsigned arithmetic before the cast, because 2^63 has no positive int64_t.
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

}  // namespace Engine
