/*
 * Checks dates and times turned into text and read back. Make builds DateTime values field by
 * field, which the tests format through standard letters, custom patterns or the fixed round-trip
 * form and compare with literal texts. Several tests parse the text again and compare it with the
 * starting value. The last tests convert between DateTime and system_clock time points, where
 * precision is 100 ns and a local time carries its offset from UTC.
 */
#include "platform/text/DateTimeFormat.h"

#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <string>
#include <vector>

using Engine::Culture;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::FormatDateTime;

namespace {

// Fills the fields without checking them, so tests can also build impossible dates such as 30
// February. The fraction of a second is split in two: ms holds milliseconds and tick holds the
// remaining units of 100 ns, so 123 and 4567 together mean .1234567. The offset is in minutes and
// may be negative.
DateTime Make(int y, int mo, int d, int h, int mi, int s, int ms = 0, int tick = 0,
              DateTimeKind kind = DateTimeKind::Unspecified, int offset = 0) {
    DateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = ms;
    t.tick = tick;
    t.kind = kind;
    t.utcOffsetMinutes = offset;
    return t;
}

struct GeneralCase {
    const char* culture;
    DateTime time;
    const char* expected;
};

// The "G" text of each culture, and reading it back in the same culture.
TEST(DateTimeFormat, GeneralPatternRoundTripsInEachCulture) {
    // The en-US rows cover both ends of the 12-hour clock: hour 0 is written as 12 AM and hour 12
    // as 12 PM. Year 999 must be padded to four digits.
    const GeneralCase cases[] = {
        {"", Make(2026, 3, 5, 14, 7, 9), "03/05/2026 14:07:09"},
        {"en-US", Make(2026, 3, 5, 14, 7, 9), "3/5/2026 2:07:09 PM"},
        {"en-US", Make(2026, 12, 22, 0, 5, 0), "12/22/2026 12:05:00 AM"},
        {"en-US", Make(2026, 12, 22, 12, 30, 0), "12/22/2026 12:30:00 PM"},
        {"de-DE", Make(2026, 3, 5, 14, 7, 9), "05.03.2026 14:07:09"},
        {"fr-FR", Make(2026, 3, 5, 14, 7, 9), "05/03/2026 14:07:09"},
        {"fr-FR", Make(999, 1, 31, 23, 59, 59), "31/01/0999 23:59:59"},
    };
    for (const GeneralCase& c : cases) {
        const Culture& culture = *Culture::Get(c.culture);
        Engine::Result<std::string> r = FormatDateTime(c.time, "G", culture);
        // A failure stops the test here, since the text is parsed again below.
        ASSERT_TRUE(r.Ok()) << r.Error();
        EXPECT_EQ(r.ValueOr({}), c.expected);
        EXPECT_EQ(FormatDateTime(c.time, "", culture).ValueOr({}), c.expected);  // "G" is the default
        DateTime back;
        ASSERT_TRUE(Engine::TryParseDateTime(r.ValueOr({}), culture, back)) << r.ValueOr({});
        EXPECT_EQ(back, c.time) << r.ValueOr({});
    }
}

TEST(DateTimeFormat, ParsingFallsBackToTheInvariantCulture) {
    const Culture& de = *Culture::Get("de-DE");
    DateTime t;
    // The German pattern uses dots, so this text does not fit it and is read with the invariant
    // pattern, month first: 5 March, not 3 May.
    ASSERT_TRUE(Engine::TryParseDateTime("03/05/2026 14:07:09", de, t));
    EXPECT_EQ(t, Make(2026, 3, 5, 14, 7, 9));
    // Surrounding spaces and a lower-case "pm" are accepted.
    ASSERT_TRUE(Engine::TryParseDateTime(" 3/5/2026 2:07:09 pm ", *Culture::Get("en-US"), t));
    EXPECT_EQ(t, Make(2026, 3, 5, 14, 7, 9));
    // The round-trip form is accepted under any of these cultures' rules too: ".5" means 500
    // milliseconds, and the Z sets the kind to Utc.
    ASSERT_TRUE(Engine::TryParseDateTime("2026-03-05T14:07:09.5Z", de, t));
    EXPECT_EQ(t, Make(2026, 3, 5, 14, 7, 9, 500, 0, DateTimeKind::Utc));

    // These must fail in both en-US and the invariant fallback. Hour 13 does not go with PM, hour
    // 24 is not taken as midnight, a two-digit year is not expanded, and text left over after the
    // time is an error.
    const char* bad[] = {"",
                         "02/30/2026 10:00:00",  // no such day
                         "13/13/2026 10:00:00",
                         "03/05/2026 24:00:00",
                         "03/05/2026 14:07:09 extra",
                         "03/05/26 14:07:09",
                         "3/5/2026 13:07:09 PM"};
    for (const char* text : bad)
        EXPECT_FALSE(Engine::TryParseDateTime(text, *Culture::Get("en-US"), t)) << text;
}

TEST(DateTimeFormat, CustomPatterns) {
    // The fraction is .1234567 s, with a different digit at each place, so a dropped or swapped
    // digit shows.
    const DateTime t = Make(2026, 12, 22, 22, 39, 26, 123, 4567);
    const Culture& inv = Culture::Invariant();
    const Culture& de = *Culture::Get("de-DE");
    struct Case {
        const char* pattern;
        const Culture* culture;
        DateTime time;
        const char* expected;
    };
    // F drops trailing zeros, and the dot before it too when nothing is left: 0 ms under "ss.FFF"
    // gives "26", 500 ms gives "26.5". One letter alone is a standard format, so "%d" is needed to
    // get just the day. "s" and "u" ignore the German culture, and "u" adds its Z without shifting
    // the hour. For an offset of -90 minutes "zz" writes only the hours, -01. K writes nothing for
    // an unspecified kind.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss.fff", &inv, t, "2026-12-22 22:39:26.123"},
        {"yy M d H m s", &inv, Make(2005, 1, 2, 3, 4, 5), "05 1 2 3 4 5"},
        {"hh:mm tt", &inv, Make(2026, 1, 1, 0, 5, 0), "12:05 AM"},
        {"h t", &inv, Make(2026, 1, 1, 13, 0, 0), "1 P"},
        {"fffffff|FFFFFFF", &inv, t, "1234567|1234567"},
        {"ss.FFF", &inv, Make(2026, 1, 1, 0, 0, 26), "26"},
        {"ss.FFF", &inv, Make(2026, 1, 1, 0, 0, 26, 500), "26.5"},
        {"dd/MM/yyyy", &de, t, "22.12.2026"},  // '/' is the culture's date separator
        {"'Day' d, \"at\" H\\h", &inv, t, "Day 22, at 22h"},
        {"%d", &inv, t, "22"},
        {"d", &de, t, "22.12.2026"},  // one letter: the standard short date
        {"T", Culture::Get("en-US"), t, "10:39:26 PM"},
        {"g", Culture::Get("en-US"), t, "12/22/2026 10:39 PM"},
        {"s", &de, t, "2026-12-22T22:39:26"},
        {"u", &de, t, "2026-12-22 22:39:26Z"},
        {"K|zzz|zz|z", &inv, Make(2026, 1, 1, 0, 0, 0, 0, 0, DateTimeKind::Local, -90),
         "-01:30|-01:30|-01|-1"},
        {"[K]", &inv, Make(2026, 1, 1, 0, 0, 0), "[]"},
        {"yyyy'\u00E9't\u00E9", &inv, Make(2026, 7, 1, 9, 0, 0), "2026\u00E9A\u00E9"},
    };
    for (const Case& c : cases) {
        Engine::Result<std::string> r = FormatDateTime(c.time, c.pattern, *c.culture);
        EXPECT_TRUE(r.Ok()) << c.pattern << ": " << r.Error();
        EXPECT_EQ(r.ValueOr({}), c.expected) << c.pattern;
    }
}

// A pattern is read in one pass: 200,000 quote marks (100,000 empty quoted texts) format and
// parse in well under the time a quadratic reading takes (seconds).
TEST(DateTimeFormat, LongPatternsOfQuotesAreReadInLinearTime) {
    const DateTime t = Make(2026, 12, 22, 22, 39, 26);
    // The quote marks pair up into empty texts, so only yyyy and HH produce output: "2026"
    // followed by "22".
    const std::string pattern = "yyyy" + std::string(200000, '\'') + "HH";
    // The clock covers both the formatting and the parsing below.
    auto start = std::chrono::steady_clock::now();
    Engine::Result<std::string> r = FormatDateTime(t, pattern, Culture::Invariant());
    ASSERT_TRUE(r.Ok()) << r.Error();
    EXPECT_EQ(*r, "202622");
    DateTime back;
    // No separator stands between the year and the hour, so yyyy has to stop after four digits for
    // HH to find its two.
    EXPECT_TRUE(Engine::TryParseDateTimeExact("202622", pattern, Culture::Invariant(), back));
    EXPECT_EQ(back.hour, 22);
    // This is wall-clock time, so a heavily loaded machine adds to it; the limit leaves room for
    // that while staying below the seconds of a quadratic reading.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
}

TEST(DateTimeFormat, UnsupportedPatternsAndBadValuesGiveErrors) {
    const DateTime t = Make(2026, 12, 22, 22, 39, 26);
    struct Case {
        Engine::Result<std::string> result;
        const char* fragment;
    };
    // Positions count from zero within the pattern: in "yyyy 'open" the opening quote is at 5. The
    // last row has a valid pattern but an impossible day, so the error names the value's fields
    // instead.
    const Case cases[] = {
        {FormatDateTime(t, "dd MMM yyyy"), "position 3: month names are not supported"},
        {FormatDateTime(t, "dddd"), "position 0: day names are not supported"},
        {FormatDateTime(t, "yyyy 'open"), "position 5: unterminated quoted text"},
        {FormatDateTime(t, "HH\\"), "'\\' at the end"},
        {FormatDateTime(t, "ffffffff"), "more than 7 fraction digits"},
        {FormatDateTime(t, "Q"), "\"Q\": unknown or unsupported standard format"},
        {FormatDateTime(Make(2026, 2, 30, 0, 0, 0), "G"), "2026-2-30 0:0:0 has a field out of range"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.Ok());
        EXPECT_NE(c.result.Error().find(c.fragment), std::string::npos) << c.result.Error();
    }
}

TEST(DateTimeFormat, RoundTripTextKeepsTicksAndZone) {
    // The rows cover a full fraction, a single tick, the years 1 and 9999, and offsets on both
    // sides of UTC. An offset of -600 minutes is written as -10:00.
    const DateTime cases[] = {
        Make(2026, 12, 22, 22, 39, 26, 123, 4567, DateTimeKind::Utc),
        Make(2026, 6, 1, 8, 0, 0, 0, 1, DateTimeKind::Local, 120),
        Make(1, 1, 1, 0, 0, 0, 0, 0, DateTimeKind::Unspecified),
        Make(9999, 12, 31, 23, 59, 59, 999, 9999, DateTimeKind::Local, -600),
    };
    // Entry i here belongs to entry i of cases, so both lists must be extended together and in the
    // same order.
    const char* texts[] = {"2026-12-22T22:39:26.1234567Z", "2026-06-01T08:00:00.0000001+02:00",
                           "0001-01-01T00:00:00.0000000", "9999-12-31T23:59:59.9999999-10:00"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Engine::FormatRoundTrip(cases[i]), texts[i]);
        // "O" must give the same text under French rules, because this form does not depend on the
        // culture.
        EXPECT_EQ(FormatDateTime(cases[i], "O", *Culture::Get("fr-FR")).ValueOr({}), texts[i]);
        DateTime back;
        ASSERT_TRUE(Engine::TryParseRoundTrip(texts[i], back)) << texts[i];
        EXPECT_EQ(back, cases[i]) << texts[i];
    }
    DateTime t;
    // The fraction may be left out when reading. The separator T, at most seven fraction digits
    // and a two-digit offset hour are required, as the three refusals below show.
    EXPECT_TRUE(Engine::TryParseRoundTrip("2026-12-22T22:39:26Z", t));
    EXPECT_EQ(t, Make(2026, 12, 22, 22, 39, 26, 0, 0, DateTimeKind::Utc));
    EXPECT_FALSE(Engine::TryParseRoundTrip("2026-12-22 22:39:26Z", t));
    EXPECT_FALSE(Engine::TryParseRoundTrip("2026-12-22T22:39:26.12345678Z", t));
    EXPECT_FALSE(Engine::TryParseRoundTrip("2026-12-22T22:39:26+1:00", t));
}

// UTC round-trip texts are fixed-width, so sorting them as text sorts them in time.
TEST(DateTimeFormat, UtcRoundTripTextsSortInTimeOrder) {
    using namespace std::chrono;
    std::vector<system_clock::time_point> times;
    const system_clock::time_point base = sys_days{2026y / 12 / 22} + 22h;
    for (auto step : {-400000h, -1h, 0h, 1h}) {
        // The steps sit around the places where text order could go wrong: one tick, the last tick
        // before a full second, and the full second itself. A fraction without its trailing zeros
        // would break the fixed width.
        for (auto fine : {nanoseconds(0), nanoseconds(100), nanoseconds(999999900), nanoseconds(1000000000)})
            times.push_back(base + step + fine);
    }
    std::vector<std::string> texts;
    for (auto time : times) texts.push_back(Engine::FormatRoundTrip(DateTime::FromTimePoint(time)));
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = texts;
    std::vector<size_t> order(times.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indexes by time and then picking the texts in that order gives the expected list
    // without comparing any text.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
    for (size_t i = 0; i < order.size(); ++i) expected[i] = texts[order[i]];
    EXPECT_EQ(sorted, expected);
    // 400,000 hours are 16,666 days and 16 hours, which leads from 22:00 on 22 December 2026 back
    // to 06:00 on 6 May 1981.
    EXPECT_EQ(texts[0].substr(0, 11), "1981-05-06T");
}

TEST(DateTimeFormat, ConvertsFromAndToClockTime) {
    using namespace std::chrono;
    // 123,456,789 ns split into 123 ms, 4567 ticks of 100 ns and 89 ns, which a DateTime cannot
    // hold.
    const system_clock::time_point time =
        sys_days{2026y / 12 / 22} + 22h + 39min + 26s + nanoseconds(123456789);
    DateTime utc = DateTime::FromTimePoint(time);
    EXPECT_EQ(utc, Make(2026, 12, 22, 22, 39, 26, 123, 4567, DateTimeKind::Utc));
    EXPECT_EQ(utc.ToTimePoint(), time - nanoseconds(89));  // kept to 100 ns

    // This moment lies 750 ms before the epoch, so the count is negative. The conversion has to
    // round down to the earlier second and day; rounding towards zero would land in 1970.
    const system_clock::time_point before = sys_days{1969y / 12 / 31} + 23h + 59min + 59s + milliseconds(250);
    EXPECT_EQ(DateTime::FromTimePoint(before), Make(1969, 12, 31, 23, 59, 59, 250, 0, DateTimeKind::Utc));

    // Local time: whatever the machine's zone, the offset brings it back to the same instant.
    DateTime local = DateTime::FromTimePoint(time, DateTimeKind::Local);
    EXPECT_EQ(local.kind, DateTimeKind::Local);
    EXPECT_TRUE(local.IsValid());
    EXPECT_EQ(local.ToTimePoint(), time - nanoseconds(89));
    DateTime parsed;
    // The text contains the offset, so reading it gives the same instant without asking for the
    // machine's zone.
    ASSERT_TRUE(Engine::TryParseRoundTrip(Engine::FormatRoundTrip(local), parsed));
    EXPECT_EQ(parsed.ToTimePoint(), time - nanoseconds(89));
}

}  // namespace
