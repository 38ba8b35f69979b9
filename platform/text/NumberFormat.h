#pragma once
/// Number text as current .NET writes and reads it, for the invariant culture and the shipped ones.
///
/// Format strings are .NET numeric format strings:
///  - standard: a letter and an optional precision 0..999: "D" (integers; zero padding), "E"/"e"
///    (exponent of at least 3 digits, default 6 decimals), "F", "N" (group separators), "P" (times
///    100, the culture's percent pattern), "G"/"g" (significant digits; none or 0 = the shortest
///    text that round-trips), "R" (shortest round-trip, floating point only), "X"/"x" (integers;
///    negatives in two's complement of the value's width). An empty format is "G". Currency "C"
///    is not supported.
///  - custom: anything else: '0', '#', '.', ',' (grouping, or a divide by 1000 just before the
///    decimal point), '%', '‰', "E+0"/"E-0"/"e0" exponents, ';' sections (positive;negative;zero),
///    quoted literals and '\' escapes.
///
/// Standard formats round the exact binary value (ties, which only exact binary values can have,
/// go to the even digit). Custom formats work on 15 significant digits for double and 7 for float
/// and round halves away from zero, as .NET does. A float formatted as float uses float digits:
/// 0.1f gives "0.1", not "0.100000001490116". NaN and infinities give the culture's symbols.

#include <cstdint>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/text/Culture.h"

namespace Engine {

/// The width an integer had at its source: "X" writes negatives in that many bits.
enum class IntegerWidth : uint8_t { Int32, Int64 };

Result<std::string> FormatDouble(double value, std::string_view format = {},
                                 const Culture& culture = Culture::Current());
Result<std::string> FormatFloat(float value, std::string_view format = {},
                                const Culture& culture = Culture::Current());
/// "X" of a negative Int32-width value outside the Int32 range falls back to 64 bits.
Result<std::string> FormatInteger(int64_t value, std::string_view format = {},
                                  const Culture& culture = Culture::Current(),
                                  IntegerWidth width = IntegerWidth::Int64);

/// Reads a number as the formatters write it: surrounding white space, a leading sign, digits with
/// the culture's group separators before the decimal separator, an optional exponent ("e-5",
/// "E+003"), or the NaN and infinity symbols (the culture's or the invariant ones, any case).
/// Trailing text makes it fail. Values too large give infinity, too small give zero.
bool TryParseNumber(std::string_view text, const Culture& culture, double& out);
bool TryParseNumber(std::string_view text, const Culture& culture, float& out);
/// Reads an integer: surrounding white space, a leading sign and decimal digits; fails on overflow.
bool TryParseInteger(std::string_view text, const Culture& culture, int64_t& out);

}  // namespace Engine
