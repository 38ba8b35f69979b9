/*
 * Turns civil date-times into text and back, driven by pattern strings and a Culture. Both
 * directions first expand a one-letter format through StandardPattern; FormatPattern then walks
 * the pattern and appends to a string, while Parser walks pattern and text side by side, fills a
 * Fields and leaves range checks to DateTime::IsValid. FormatDateTime makes that check before
 * formatting, and TryParseDateTimeExact makes it last, before it writes its result. FromTimePoint
 * and ToTimePoint convert between the fields and the system clock by way of 100 ns ticks. No state
 * is kept between calls.
 */
#include "platform/text/DateTimeFormat.h"

#include <algorithm>
#include <ctime>
#include <optional>

namespace Engine {

namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;  // 100 ns, as .NET counts

constexpr const char* kRoundTripPattern = "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
// The formatter writes exactly seven fraction digits, but the reader takes zero to seven: F makes
// the digits optional, and the point stands outside the quotes so that Parser's '.' case can skip
// it along with them.
constexpr const char* kRoundTripParsePattern = "yyyy'-'MM'-'dd'T'HH':'mm':'ss.FFFFFFFK";
constexpr const char* kSortablePattern = "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
constexpr const char* kUniversalPattern = "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Judges the length by the lead byte alone: 0xE2 gives 3, and ASCII or a continuation byte gives
// 1. Callers cap the result to the bytes that remain, because a sequence may be cut short.
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The letters whose run is one specifier ("yyyy", "HH"). Only these are measured as runs, so a
// pattern is read in one pass whatever it holds (a long run of quotes is many short pieces).
bool IsSpecifier(char c) {
    return c != '\0' && std::string_view("yMdHhmsfFtKzg").find(c) != std::string_view::npos;
}

size_t RunLength(std::string_view p, size_t i) {
    size_t j = i;
    while (j < p.size() && p[j] == p[i]) ++j;
    return j - i;
}

// Pads but does not cut: 7 with two digits gives "07", 2026 with two gives "2026". The value must
// not be negative, since zeros would land before its minus sign.
void AppendPadded(std::string& out, int value, int minDigits) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minDigits)
        out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
    out += digits;
}

void AppendOffset(std::string& out, int minutes, int style) {  // style 1 "+1", 2 "+01", 3 "+01:00"
    // The sign is written before abs drops it, and zero counts as plus. For -90, 90 / 60 = 1 and
    // 90 % 60 = 30 give "-01:30" in style 3; styles 1 and 2 leave the minutes out.
    out += minutes < 0 ? '-' : '+';
    minutes = std::abs(minutes);
    AppendPadded(out, minutes / 60, style >= 2 ? 2 : 1);
    if (style >= 3) {
        out += ':';
        AppendPadded(out, minutes % 60, 2);
    }
}

// The pattern for a one-letter standard format, or nothing when it is not one we know.
std::optional<std::string> StandardPattern(char f, const Culture& c) {
    switch (f) {
        case 'd':
            return c.shortDatePattern;
        case 't':
            return c.shortTimePattern;
        case 'T':
            return c.longTimePattern;
        case 'g':
            return c.shortDatePattern + " " + c.shortTimePattern;
        case 'G':
            return c.GeneralDateTimePattern();
        case 'o':
        case 'O':
            return std::string(kRoundTripPattern);
        case 's':
            return std::string(kSortablePattern);
        case 'u':
            return std::string(kUniversalPattern);
        default:
            return std::nullopt;
    }
}

// These are the letters for which StandardPattern returns a fixed constant instead of a culture's
// pattern, so the two functions must change together.
bool UsesInvariant(char f) {
    return f == 'o' || f == 'O' || f == 's' || f == 'u';
}

std::string PatternError(std::string_view pattern, size_t pos, const std::string& what) {
    return "date format \"" + std::string(pattern) + "\": position " + std::to_string(pos) + ": " + what;
}

// Expects a time that passed IsValid. Each branch either fails or leaves in `len` the number of
// pattern bytes it used, counted from `i`; the step at the loop's end relies on that.
Result<std::string> FormatPattern(const DateTime& t, std::string_view p, const Culture& c) {
    std::string out;
    size_t i = 0;
    while (i < p.size()) {
        char ch = p[i];
        size_t len = IsSpecifier(ch) ? RunLength(p, i) : 1;
        size_t start = i;
        if (ch == '%') {  // "%d": one specifier on its own

            if (i + 1 >= p.size() || p[i + 1] == '%')
                return Fail(PatternError(p, i, "'%' must be followed by a specifier"));
            // From here `i` is at the specifier, so the '%' is already used up. In "%dd" the two
            // letters count as separate one-letter fields.
            ++i;
            ch = p[i];
            len = 1;
        }
        // The fraction of the second in 100 ns units, 0..9999999: 123 ms and 4567 ticks give
        // 1234567.
        const int fraction = t.millisecond * 10000 + t.tick;
        switch (ch) {
            case 'y':
                // 2005 gives "5" for y, "05" for yy and "2005" for yyyy; three or more letters set
                // a minimum width.
                if (len <= 2)
                    AppendPadded(out, t.year % 100, static_cast<int>(len));
                else
                    AppendPadded(out, t.year, static_cast<int>(len));
                break;
            case 'M':
                if (len > 2) return Fail(PatternError(p, start, "month names are not supported"));
                AppendPadded(out, t.month, static_cast<int>(len));
                break;
            case 'd':
                if (len > 2) return Fail(PatternError(p, start, "day names are not supported"));
                AppendPadded(out, t.day, static_cast<int>(len));
                break;
            case 'H':
                AppendPadded(out, t.hour, static_cast<int>(std::min<size_t>(len, 2)));
                break;
            case 'h':
                AppendPadded(out, t.hour % 12 == 0 ? 12 : t.hour % 12,
                             static_cast<int>(std::min<size_t>(len, 2)));
                break;
            case 'm':
                AppendPadded(out, t.minute, static_cast<int>(std::min<size_t>(len, 2)));
                break;
            case 's':
                AppendPadded(out, t.second, static_cast<int>(std::min<size_t>(len, 2)));
                break;
            case 'f':
            case 'F': {
                if (len > 7) return Fail(PatternError(p, start, "more than 7 fraction digits"));
                std::string digits;
                // Pads to seven digits first so that leading zeros survive, then cuts without
                // rounding: 1234567 with fff gives "123". Rounding up could carry into the
                // seconds, which may already be written.
                AppendPadded(digits, fraction, 7);
                digits.resize(len);
                if (ch == 'F') {
                    // When the digits are zeros throughout, find_last_not_of returns npos; adding
                    // 1 wraps to 0 and erases the whole string.
                    digits.erase(digits.find_last_not_of('0') + 1);
                    // With no fraction to write, a decimal point just before goes too.
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                break;
            }
            case 't': {
                // One letter takes the first whole UTF-8 character of the designator, not its
                // first byte.
                const std::string& designator = t.hour < 12 ? c.amDesignator : c.pmDesignator;
                out += len == 1 ? designator.substr(0, designator.empty() ? 0 : Utf8Length(designator[0]))
                                : designator;
                break;
            }
            case 'K':
                if (t.kind == DateTimeKind::Utc)
                    out += 'Z';
                else if (t.kind == DateTimeKind::Local)
                    AppendOffset(out, t.utcOffsetMinutes, 3);
                break;
            case 'z':
                // Unlike K, this writes a zero offset for Utc and Unspecified times.
                AppendOffset(out, t.kind == DateTimeKind::Local ? t.utcOffsetMinutes : 0,
                             static_cast<int>(std::min<size_t>(len, 3)));
                break;
            case 'g':
                return Fail(PatternError(p, start, "eras are not supported"));
            case ':':
                out += c.timeSeparator;
                len = 1;
                break;
            case '/':
                out += c.dateSeparator;
                len = 1;
                break;
            case '\'':
            case '"': {
                // The run ends at the next quote of the same kind, so the other kind and
                // backslashes inside are plain text. For 'at' with `i` at 0, `end` is 3: two
                // characters are copied and four used.
                size_t end = p.find(ch, i + 1);
                if (end == std::string_view::npos)
                    return Fail(PatternError(p, i, "unterminated quoted text"));
                out.append(p.substr(i + 1, end - i - 1));
                len = end - i + 1;
                break;
            }
            case '\\': {
                if (i + 1 >= p.size()) return Fail(PatternError(p, i, "'\\' at the end of the pattern"));
                size_t n = std::min(Utf8Length(static_cast<unsigned char>(p[i + 1])), p.size() - i - 1);
                out.append(p.substr(i + 1, n));
                len = n + 1;
                break;
            }
            default: {
                size_t n = std::min(Utf8Length(static_cast<unsigned char>(ch)), p.size() - i);
                out.append(p.substr(i, n));
                len = n;
                break;
            }
        }
        i += len;
    }
    return std::string(std::move(out));
}

// ---- parsing ---------------------------------------------------------------------------------

bool IsSpaceAt(std::string_view t, size_t i, size_t& len) {
    if (i >= t.size()) return false;
    if (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r')) {
        len = 1;
        return true;
    }
    for (std::string_view s : {std::string_view("\u00A0"), std::string_view("\u202F")}) {
        if (t.substr(i, s.size()) == s) {
            len = s.size();
            return true;
        }
    }
    return false;
}

size_t SkipSpaces(std::string_view t, size_t i) {
    size_t len = 0;
    while (IsSpaceAt(t, i, len)) i += len;
    return i;
}

// Folds ASCII letters only; other bytes, such as those of accented letters, must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Raw values as read, not yet range-checked. A part that the pattern lacks keeps its default, so a
// time-only pattern yields 1 January of year 1.
struct Fields {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, fraction = 0;
    bool hour12 = false;
    // Stays empty until a designator is read. It is applied after the whole pattern is read,
    // because the designator may come before or after the hour.
    std::optional<bool> pm;
    DateTimeKind kind = DateTimeKind::Unspecified;
    int offset = 0;
};

// Matches text against a pattern with two cursors: `i` in the pattern, local to Run, and `ti_` in
// the text. There is no backtracking, and a failed run can leave the Fields half filled, so the
// caller must discard them.
class Parser {
public:
    Parser(std::string_view text, std::string_view pattern, const Culture& c)
        : t_(text), p_(pattern), c_(c) {}

    bool Run(Fields& f) {
        ti_ = SkipSpaces(t_, 0);
        size_t i = 0;
        while (i < p_.size()) {
            char ch = p_[i];
            size_t len = IsSpecifier(ch) ? RunLength(p_, i) : 1;
            if (ch == '%' && i + 1 < p_.size()) {
                ch = p_[++i];
                len = 1;
            }
            size_t used = len;
            switch (ch) {
                case 'y':
                    // One or two letters take one or two digits: "49" becomes 2049 and "50"
                    // becomes 1950. Longer runs need an exact count of digits, at least four.
                    if (len <= 2) {
                        int v;
                        if (!Number(1, 2, v)) return false;
                        f.year = v < 50 ? 2000 + v : 1900 + v;  // two-digit years up to 2049
                    } else if (!Number(static_cast<int>(std::max<size_t>(len, 4)),
                                       static_cast<int>(std::max<size_t>(len, 4)), f.year)) {
                        return false;
                    }
                    break;
                case 'M':
                    // Reading is greedy: "Md" on "123" gives month 12 and day 3.
                    if (len > 2 || !Number(1, 2, f.month)) return false;
                    break;
                case 'd':
                    if (len > 2 || !Number(1, 2, f.day)) return false;
                    break;
                case 'H':
                    if (!Number(1, 2, f.hour)) return false;
                    break;
                case 'h':
                    if (!Number(1, 2, f.hour)) return false;
                    // Marks the hour for the 12-hour conversion in TryParseDateTimeExact; an hour
                    // read with H is left alone even when a designator follows.
                    f.hour12 = true;
                    break;
                case 'm':
                    if (!Number(1, 2, f.minute)) return false;
                    break;
                case 's':
                    if (!Number(1, 2, f.second)) return false;
                    break;
                case 'f':
                case 'F': {
                    if (len > 7) return false;
                    int v = 0;
                    size_t before = ti_;
                    if (!Number(ch == 'f' ? static_cast<int>(len) : 0, static_cast<int>(len), v))
                        return false;
                    // Scales the digits read to 100 ns units: "25" is multiplied by ten five
                    // times, giving 2500000.
                    for (size_t k = ti_ - before; k < 7; ++k) v *= 10;
                    f.fraction = v;
                    break;
                }
                case 't': {
                    bool matched = false;
                    for (int pm = 0; pm < 2 && !matched; ++pm) {
                        std::string d = pm ? c_.pmDesignator : c_.amDesignator;
                        if (len == 1 && !d.empty()) d = d.substr(0, Utf8Length(d[0]));
                        if (!d.empty() && EqualsIgnoreCase(t_.substr(ti_, d.size()), d)) {
                            ti_ += d.size();
                            f.pm = pm == 1;
                            matched = true;
                        }
                    }
                    if (!matched) return false;
                    break;
                }
                case 'K':
                    // The suffix is optional: with neither Z nor a sign at the cursor, no text is
                    // used and the kind stays as it was.
                    if (ti_ < t_.size() && (t_[ti_] == 'Z' || t_[ti_] == 'z')) {
                        ++ti_;
                        f.kind = DateTimeKind::Utc;
                    } else if (ti_ < t_.size() && (t_[ti_] == '+' || t_[ti_] == '-')) {
                        if (!Offset(f.offset)) return false;
                        f.kind = DateTimeKind::Local;
                    }
                    break;
                case 'z':
                    if (!Offset(f.offset)) return false;
                    f.kind = DateTimeKind::Local;
                    break;
                case ':':
                    used = 1;
                    if (!Literal(c_.timeSeparator)) return false;
                    break;
                case '/':
                    used = 1;
                    if (!Literal(c_.dateSeparator)) return false;
                    break;
                case '\'':
                case '"': {
                    size_t end = p_.find(ch, i + 1);
                    if (end == std::string_view::npos || !Literal(p_.substr(i + 1, end - i - 1)))
                        return false;
                    used = end - i + 1;
                    break;
                }
                case '\\': {
                    if (i + 1 >= p_.size()) return false;
                    size_t n = std::min(Utf8Length(static_cast<unsigned char>(p_[i + 1])), p_.size() - i - 1);
                    if (!Literal(p_.substr(i + 1, n))) return false;
                    used = n + 1;
                    break;
                }
                case '.':
                    used = 1;
                    // A decimal point before an optional fraction ("ss.FFF") may be missing.
                    if (i + 1 < p_.size() && p_[i + 1] == 'F' && (ti_ >= t_.size() || t_[ti_] != '.')) {
                        // Passes over the point and its F run together. On "26Z" with
                        // "ss.FFFFFFFK" the cursor is at Z, so 1 + 7 pattern characters are
                        // skipped, K comes next and the fraction stays 0.
                        used = 1 + RunLength(p_, i + 1);
                        break;
                    }
                    if (!Literal(".")) return false;
                    break;
                default: {
                    size_t spaceLen = 0;
                    if (IsSpaceAt(p_, i, spaceLen)) {
                        if (!IsSpaceAt(t_, ti_, spaceLen)) return false;
                        ti_ = SkipSpaces(t_, ti_);
                        used = 1;
                        while (IsSpaceAt(p_, i + used, spaceLen)) used += spaceLen;
                        break;
                    }
                    size_t n = std::min(Utf8Length(static_cast<unsigned char>(ch)), p_.size() - i);
                    if (!Literal(p_.substr(i, n))) return false;
                    used = n;
                    break;
                }
            }
            i += used;
        }
        // Text left over after the pattern is a failure, apart from white space.
        return SkipSpaces(t_, ti_) == t_.size();
    }

private:
    // Reads up to `maxDigits` digits greedily and fails below `minDigits`; with a minimum of 0, no
    // digits give 0. `out` is untouched on failure, but the cursor is not moved back. Ranges are
    // left to the callers.
    bool Number(int minDigits, int maxDigits, int& out) {
        int count = 0, v = 0;
        while (count < maxDigits && ti_ < t_.size() && IsDigit(t_[ti_])) {
            v = v * 10 + (t_[ti_++] - '0');
            ++count;
        }
        if (count < minDigits) return false;
        out = v;
        return true;
    }
    // Matches bytes exactly, case included, and moves the cursor only on a match, so `ti_` can't
    // pass the end of the text, where substr would throw.
    bool Literal(std::string_view s) {
        if (t_.substr(ti_, s.size()) != s) return false;
        ti_ += s.size();
        return true;
    }
    bool Offset(int& minutes) {
        if (ti_ >= t_.size() || (t_[ti_] != '+' && t_[ti_] != '-')) return false;
        bool negative = t_[ti_++] == '-';
        int h = 0, m = 0;
        // "-05:30" gives -(5 * 60 + 30) = -330. This check alone would let 14:59 through; IsValid
        // then refuses it, as its limit is 840 minutes.
        if (!Number(2, 2, h) || !Literal(":") || !Number(2, 2, m) || h > 14 || m > 59) return false;
        minutes = (h * 60 + m) * (negative ? -1 : 1);
        return true;
    }

    // Views and a reference, not copies: text, pattern and culture must outlive the parser.
    std::string_view t_, p_;
    const Culture& c_;
    size_t ti_ = 0;
};

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A bad month has 0 days, which keeps the table index in range and leaves no valid day.
    if (month < 1 || month > 12) return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool DateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999 && tick >= 0 &&
           tick <= 9999 && utcOffsetMinutes >= -840 && utcOffsetMinutes <= 840;
}

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point time, DateTimeKind kind) {
    using namespace std::chrono;
    // floor, unlike a cast, rounds towards the past also before 1970: 1 ns before the epoch
    // becomes tick -1, the last tick of 1969.
    Ticks t = floor<Ticks>(time.time_since_epoch());
    DateTime out;
    out.kind = kind;
    if (kind == DateTimeKind::Local) {
        std::time_t seconds = static_cast<std::time_t>(floor<std::chrono::seconds>(t).count());
        std::tm local{};
        // The offset is the one in force at that instant, daylight saving included; tm_gmtoff is
        // in seconds east of UTC. When the call fails the offset stays 0.
        if (localtime_r(&seconds, &local)) out.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
        t += minutes(out.utcOffsetMinutes);
    }
    constexpr Ticks kFirst = sys_days{std::chrono::year{1} / January / 1}.time_since_epoch();
    constexpr Ticks kLast = sys_days{std::chrono::year{10000} / January / 1}.time_since_epoch() - Ticks(1);
    t = std::clamp(t, kFirst, kLast);
    auto dayCount = floor<days>(t);
    year_month_day ymd{sys_days{dayCount}};
    // Not negative, because dayCount was floored. For 22:39:26.1234567 it is 815661234567; the
    // steps below peel off 4567 ticks, 123 ms, 26 s, 39 min and 22 h.
    int64_t rest = (t - dayCount).count();  // ticks into the day
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.tick = static_cast<int>(rest % 10000);
    rest /= 10000;
    out.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    out.second = static_cast<int>(rest % 60);
    rest /= 60;
    out.minute = static_cast<int>(rest % 60);
    out.hour = static_cast<int>(rest / 60);
    return out;
}

std::chrono::system_clock::time_point DateTime::ToTimePoint() const {
    using namespace std::chrono;
    using Clock = system_clock;
    sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                  std::chrono::day{static_cast<unsigned>(day)}};
    Ticks t = date.time_since_epoch() + hours(hour) + minutes(minute) + seconds(second) +
              milliseconds(millisecond) + Ticks(tick);
    // Undoes the shift made in FromTimePoint: 12:00 at +01:00 is 11:00 UTC.
    if (kind == DateTimeKind::Local) t -= minutes(utcOffsetMinutes);
    // The clock's nanoseconds reach only the years 1678..2262.
    const Ticks lo = floor<Ticks>(Clock::time_point::min().time_since_epoch()) + Ticks(1);
    // The limits are whole ticks inside the clock's range; clamping to them before the cast keeps
    // the conversion to clock units from overflowing.
    const Ticks hi = floor<Ticks>(Clock::time_point::max().time_since_epoch());
    t = std::clamp(t, lo, hi);
    return Clock::time_point(duration_cast<Clock::duration>(t));
}

Result<std::string> FormatDateTime(const DateTime& time, std::string_view format, const Culture& culture) {
    if (!time.IsValid()) {
        return Fail("date-time " + std::to_string(time.year) + "-" + std::to_string(time.month) + "-" +
                    std::to_string(time.day) + " " + std::to_string(time.hour) + ":" +
                    std::to_string(time.minute) + ":" + std::to_string(time.second) +
                    " has a field out of range");
    }
    if (format.empty()) format = "G";
    // One character is taken as a standard format, so a lone custom specifier has to be written
    // with '%', as in "%d".
    if (format.size() == 1) {
        std::optional<std::string> pattern = StandardPattern(format[0], culture);
        if (!pattern)
            return Fail("date format \"" + std::string(format) +
                        "\": unknown or unsupported standard format");
        return FormatPattern(time, *pattern, UsesInvariant(format[0]) ? Culture::Invariant() : culture);
    }
    return FormatPattern(time, format, culture);
}

std::string FormatRoundTrip(const DateTime& time) {
    // The pattern is fixed, so what can fail here is a field out of range; the empty fallback is
    // for that case.
    return FormatDateTime(time, "o", Culture::Invariant()).ValueOr({});
}

bool TryParseDateTimeExact(std::string_view text, std::string_view pattern, const Culture& culture,
                           DateTime& out) {
    std::string expanded;
    const Culture* c = &culture;
    if (pattern.size() == 1) {
        std::optional<std::string> standard = StandardPattern(pattern[0], culture);
        if (!standard) return false;
        expanded = pattern[0] == 'o' || pattern[0] == 'O' ? std::string(kRoundTripParsePattern) : *standard;
        if (UsesInvariant(pattern[0])) c = &Culture::Invariant();
        // `pattern` now views `expanded`, which must live until Run has returned.
        pattern = expanded;
    }
    Fields f;
    if (!Parser(text, pattern, *c).Run(f)) return false;
    if (f.hour12) {
        if (f.hour < 1 || f.hour > 12) return false;
        // 12 % 12 = 0 makes 12 AM hour 0 and 12 PM hour 12; 3 PM becomes 3 + 12 = 15. Without a
        // designator the hour counts as morning.
        f.hour = f.hour % 12 + (f.pm.value_or(false) ? 12 : 0);
    }
    DateTime t;
    t.year = f.year;
    t.month = f.month;
    t.day = f.day;
    t.hour = f.hour;
    t.minute = f.minute;
    t.second = f.second;
    // 1234567 splits into 123 ms and 4567 ticks, the reverse of `fraction` in FormatPattern.
    t.millisecond = f.fraction / 10000;
    t.tick = f.fraction % 10000;
    t.kind = f.kind;
    t.utcOffsetMinutes = f.kind == DateTimeKind::Local ? f.offset : 0;
    // Catches what the digit counts let through, such as month 13 or 30 February. `out` is written
    // only past this point.
    if (!t.IsValid()) return false;
    out = t;
    return true;
}

bool TryParseRoundTrip(std::string_view text, DateTime& out) {
    return TryParseDateTimeExact(text, "o", Culture::Invariant(), out);
}

bool TryParseDateTime(std::string_view text, const Culture& culture, DateTime& out) {
    // The order settles ambiguous text: "01/02/2026" is read by the given culture's order of day
    // and month before the invariant one is tried. A failed attempt leaves `out` alone.
    return TryParseDateTimeExact(text, culture.GeneralDateTimePattern(), culture, out) ||
           TryParseDateTimeExact(text, Culture::Invariant().GeneralDateTimePattern(), Culture::Invariant(),
                                 out) ||
           TryParseRoundTrip(text, out);
}

}  // namespace Engine
