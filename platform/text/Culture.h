#pragma once
/// Number and date conventions of one culture: separators, symbols, percent placement and the
/// date and time patterns. The built-in cultures are the invariant culture and the cultures the
/// game ships ("en-US", "de-DE", "fr-FR"); their data matches what current .NET gives on ICU.
/// A caller may also copy one, change fields and pass its own object to the formatters.
///
/// The current culture (used when a formatter is given none) defaults to the invariant culture;
/// `SetCurrent(nullptr)` resets it, `ScopedCulture` sets it for one scope.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct Culture {
    std::string name;  ///< "" for the invariant culture, else a name such as "de-DE"

    // Numbers. All texts are UTF-8.
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    /// Digits per group from the decimal point leftwards; the last size repeats, 0 ends grouping.
    std::vector<int> groupSizes = {3};
    std::string negativeSign = "-";
    std::string positiveSign = "+";
    std::string nanSymbol = "NaN";
    std::string positiveInfinitySymbol = "Infinity";
    std::string negativeInfinitySymbol = "-Infinity";
    std::string percentSymbol = "%";
    std::string perMilleSymbol = "\u2030";
    int numberDecimalDigits = 2;   ///< default precision of "F" and "N"
    int percentDecimalDigits = 2;  ///< default precision of "P"
    /// Placement of the sign for "N": 0 "(n)", 1 "-n", 2 "- n", 3 "n-", 4 "n -".
    int numberNegativePattern = 1;
    /// Placement of the percent sign for "P": 0 "n %", 1 "n%", 2 "%n", 3 "% n".
    int percentPositivePattern = 0;
    /// 0 "-n %", 1 "-n%", 2 "-%n", 3 "%-n", 4 "%n-", 5 "n-%", 6 "n%-", 7 "-% n", 8 "n %-",
    /// 9 "% n-", 10 "% -n", 11 "n- %".
    int percentNegativePattern = 0;

    // Dates and times (.NET custom date patterns).
    std::string shortDatePattern = "MM/dd/yyyy";
    std::string shortTimePattern = "HH:mm";
    std::string longTimePattern = "HH:mm:ss";
    std::string amDesignator = "AM";
    std::string pmDesignator = "PM";
    std::string dateSeparator = "/";  ///< what '/' in a date pattern writes
    std::string timeSeparator = ":";  ///< what ':' in a date pattern writes

    /// The general date-time pattern ("G"): short date, a space, long time.
    std::string GeneralDateTimePattern() const { return shortDatePattern + " " + longTimePattern; }
    bool IsInvariant() const { return name.empty(); }

    /// The invariant culture: culture-independent text for storage, keys and logs.
    static const Culture& Invariant();
    /// A built-in culture by name, compared without case ("" gives the invariant culture);
    /// null for a name this build does not know.
    static const Culture* Get(std::string_view name);
    /// Every built-in culture, the invariant one first.
    static std::span<const Culture* const> All();

    /// The culture formatters use when given none: the current World's (invariant until set).
    /// The object must outlive its use as current.
    static const Culture& Current();
    /// Sets the current World's culture; null resets it to the invariant culture.
    static void SetCurrent(const Culture* culture);
};

/// Sets the current culture for the lifetime of this object, then restores the previous one.
class ScopedCulture {
public:
    explicit ScopedCulture(const Culture* culture) : previous_(&Culture::Current()) {
        Culture::SetCurrent(culture);
    }
    ~ScopedCulture() { Culture::SetCurrent(previous_); }
    ScopedCulture(const ScopedCulture&) = delete;
    ScopedCulture& operator=(const ScopedCulture&) = delete;

private:
    const Culture* previous_;
};

}  // namespace Engine
