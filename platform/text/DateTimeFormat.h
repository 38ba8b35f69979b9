#pragma once
/// Civil date-times and their text, following .NET date and time format strings.
///
/// Standard formats (one letter): "d" short date, "t" short time, "T" long time, "g" short date
/// and time, "G" short date and long time (the culture's general pattern), "s" sortable
/// "2026-12-22T22:39:26", "u" "2026-12-22 22:39:26Z", "o"/"O" round trip
/// "2026-12-22T22:39:26.1234567Z". Custom patterns: yyyy yy y, MM M, dd d, HH H, hh h, mm m,
/// ss s, f..fffffff, F..FFFFFFF, tt t, K, z zz zzz, ':' and '/' (the culture's separators),
/// quoted literals, '\' escapes, "%c" for a lone specifier; other characters are literal. Month
/// and day names (MMM, ddd) and eras are not supported and give an error.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/text/Culture.h"

namespace Engine {

enum class DateTimeKind : uint8_t {
    Unspecified,  ///< no time zone (what a "G" text parses to)
    Utc,
    Local,  ///< local time; `utcOffsetMinutes` says how far from UTC
};

/// A calendar date and time of day (proleptic Gregorian, years 1..9999), to 100 ns.
struct DateTime {
    int year = 1;         ///< 1..9999
    int month = 1;        ///< 1..12
    int day = 1;          ///< 1..days in the month
    int hour = 0;         ///< 0..23
    int minute = 0;       ///< 0..59
    int second = 0;       ///< 0..59
    int millisecond = 0;  ///< 0..999
    int tick = 0;         ///< further 100 ns units within the millisecond, 0..9999
    DateTimeKind kind = DateTimeKind::Unspecified;
    int utcOffsetMinutes = 0;  ///< local time minus UTC, for Local values; -840..840

    /// The civil time of `time` in UTC or in the process's local time zone (fractions below
    /// 100 ns are dropped; times outside years 1..9999 are clamped to that range).
    static DateTime FromTimePoint(std::chrono::system_clock::time_point time,
                                  DateTimeKind kind = DateTimeKind::Utc);
    /// The current time.
    static DateTime Now(DateTimeKind kind = DateTimeKind::Utc) {
        return FromTimePoint(std::chrono::system_clock::now(), kind);
    }
    /// The instant this value names; Unspecified values are read as UTC.
    std::chrono::system_clock::time_point ToTimePoint() const;
    /// True when every field is in range.
    bool IsValid() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

int DaysInMonth(int year, int month);

/// Formats with a standard or custom format (empty = "G").
Result<std::string> FormatDateTime(const DateTime& time, std::string_view format = {},
                                   const Culture& culture = Culture::Current());

/// The ISO 8601 round-trip text ("o"): "2026-12-22T22:39:26.1234567Z" for UTC, "+01:00" for
/// local values, no suffix for unspecified ones. UTC texts sort in time order.
std::string FormatRoundTrip(const DateTime& time);
/// Reads a round-trip text (fraction digits 0..7 and the zone suffix optional).
bool TryParseRoundTrip(std::string_view text, DateTime& out);

/// Reads `text` laid out as the custom `pattern` (or a one-letter standard format). Numeric
/// fields take one or two digits where the pattern has one or two letters; a space in the pattern
/// matches any run of white space.
bool TryParseDateTimeExact(std::string_view text, std::string_view pattern, const Culture& culture,
                           DateTime& out);
/// Reads a general date-time text ("G"): in `culture` first, then in the invariant culture,
/// then as a round-trip text.
bool TryParseDateTime(std::string_view text, const Culture& culture, DateTime& out);

}  // namespace Engine
