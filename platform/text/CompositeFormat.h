#pragma once
/// Composite format strings as .NET's String.Format reads them: literal text with numbered holes
/// "{index[,alignment][:format]}". `{{` and `}}` write a brace; the alignment pads with spaces to
/// that many characters, on the left (positive) or right (negative); the format string goes to the
/// argument's formatter (numbers: NumberFormat.h; dates: DateTimeFormat.h; strings and bools
/// ignore it). A malformed string or an index past the arguments gives an error naming the position.
///
///   Format("gamedata:{0:D2}:{1}", 3, "level")   -> "gamedata:03:level"
///   Format(*Culture::Get("de-DE"), "{0:N1}", 1234.5) -> "1.234,5"

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/Result.h"
#include "platform/core/Value.h"
#include "platform/text/Culture.h"
#include "platform/text/DateTimeFormat.h"
#include "platform/text/NumberFormat.h"

namespace Engine {

/// One argument of a composite format. Holds a copy of what it was made from.
class FormatArg {
public:
    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(std::string_view s) : v_(std::string(s)) {}
    FormatArg(const std::string& s) : v_(s) {}
    FormatArg(const char* s) : v_(std::string(s ? s : "")) {}
    FormatArg(char c) : v_(std::string(1, c)) {}
    /// Booleans write "True" / "False".
    template <class T>
    requires std::same_as<T, bool> FormatArg(T b) : v_(b) {}
    /// Integers keep their width for "X" of negative values (unsigned values above INT64_MAX
    /// are not supported).
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T i)
        : v_(Integer{static_cast<int64_t>(i), sizeof(T) <= 4 ? IntegerWidth::Int32 : IntegerWidth::Int64}) {}
    FormatArg(float f) : v_(f) {}
    FormatArg(double d) : v_(d) {}
    /// Numbers format as float; strings and bools as above; null as empty text; colours and
    /// vectors as "RGBA(r, g, b, a)" / "(x, y, z)" with the format applied to each component.
    FormatArg(const Value& value) : v_(value) {}
    FormatArg(const DateTime& t) : v_(t) {}

    /// The argument's text for the format string between ':' and '}' (may be empty).
    Result<std::string> Format(std::string_view format, const Culture& culture) const;

private:
    struct Integer {
        int64_t value;
        IntegerWidth width;
    };
    std::variant<std::monostate, std::string, Integer, float, double, bool, Value, DateTime> v_;
};

/// The longest text a composite format gives (widths are capped per hole, and this caps them
/// all together); a longer one is an error naming the hole that would pass it.
inline constexpr size_t kMaxFormattedBytes = size_t(4) << 20;

/// Formats `format` with `args` in `culture`.
Result<std::string> FormatComposite(std::string_view format, std::span<const FormatArg> args,
                                    const Culture& culture = Culture::Current());

/// Formats with the current culture: Format("{0:F2}", 1.5f).
template <class... A>
Result<std::string> Format(std::string_view format, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
    return FormatComposite(format, list, Culture::Current());
}

/// Formats with the given culture.
template <class... A>
Result<std::string> Format(const Culture& culture, std::string_view format, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
    return FormatComposite(format, list, culture);
}

/// Replaces every occurrence of `from` by `to` as plain text (no format parsing: designer text
/// with "{0}" in it is substituted this way). An empty `from` leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace Engine
