/*
 * Maps key codes to names and back through one table indexed by code, which is filled on first use
 * from a list of single keys and a list of numbered or lettered ranges. An empty entry marks a
 * code without a name, and the lookups rely on that. A new key needs an entry in one of the two
 * lists, and its code must stay below kKeyCodeCount.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>

namespace Engine {

namespace {

struct NamedKey {
    KeyCode key;
    const char* name;
};

// Keys whose names are not generated from a range below.
constexpr NamedKey kNamed[] = {
    {KeyCode::None, "None"},
    {KeyCode::Backspace, "Backspace"},
    {KeyCode::Tab, "Tab"},
    {KeyCode::Clear, "Clear"},
    {KeyCode::Return, "Return"},
    {KeyCode::Pause, "Pause"},
    {KeyCode::Escape, "Escape"},
    {KeyCode::Space, "Space"},
    {KeyCode::Exclaim, "Exclaim"},
    {KeyCode::DoubleQuote, "DoubleQuote"},
    {KeyCode::Hash, "Hash"},
    {KeyCode::Dollar, "Dollar"},
    {KeyCode::Ampersand, "Ampersand"},
    {KeyCode::Quote, "Quote"},
    {KeyCode::LeftParen, "LeftParen"},
    {KeyCode::RightParen, "RightParen"},
    {KeyCode::Asterisk, "Asterisk"},
    {KeyCode::Plus, "Plus"},
    {KeyCode::Comma, "Comma"},
    {KeyCode::Minus, "Minus"},
    {KeyCode::Period, "Period"},
    {KeyCode::Slash, "Slash"},
    {KeyCode::Colon, "Colon"},
    {KeyCode::Semicolon, "Semicolon"},
    {KeyCode::Less, "Less"},
    {KeyCode::Equals, "Equals"},
    {KeyCode::Greater, "Greater"},
    {KeyCode::Question, "Question"},
    {KeyCode::At, "At"},
    {KeyCode::LeftBracket, "LeftBracket"},
    {KeyCode::Backslash, "Backslash"},
    {KeyCode::RightBracket, "RightBracket"},
    {KeyCode::Caret, "Caret"},
    {KeyCode::Underscore, "Underscore"},
    {KeyCode::BackQuote, "BackQuote"},
    {KeyCode::Delete, "Delete"},
    {KeyCode::KeypadPeriod, "KeypadPeriod"},
    {KeyCode::KeypadDivide, "KeypadDivide"},
    {KeyCode::KeypadMultiply, "KeypadMultiply"},
    {KeyCode::KeypadMinus, "KeypadMinus"},
    {KeyCode::KeypadPlus, "KeypadPlus"},
    {KeyCode::KeypadEnter, "KeypadEnter"},
    {KeyCode::KeypadEquals, "KeypadEquals"},
    {KeyCode::UpArrow, "UpArrow"},
    {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::Insert, "Insert"},
    {KeyCode::Home, "Home"},
    {KeyCode::End, "End"},
    {KeyCode::PageUp, "PageUp"},
    {KeyCode::PageDown, "PageDown"},
    {KeyCode::Numlock, "Numlock"},
    {KeyCode::CapsLock, "CapsLock"},
    {KeyCode::ScrollLock, "ScrollLock"},
    {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftShift, "LeftShift"},
    {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftControl, "LeftControl"},
    {KeyCode::RightAlt, "RightAlt"},
    {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::LeftCommand, "LeftCommand"},
    {KeyCode::RightCommand, "RightCommand"},
};

struct NamedRange {
    int first, last;
    const char* prefix;
    bool letters;  ///< names are the upper-case letters themselves
};

// Bounds are inclusive KeyCode values and must match the enum: Alpha0..Alpha9, A..Z,
// Keypad0..Keypad9, F1..F15 and Mouse0..Mouse6.
constexpr NamedRange kRanges[] = {
    {48, 57, "Alpha", false}, {97, 122, "", true},        {256, 265, "Keypad", false},
    {282, 296, "F", false},   {323, 329, "Mouse", false},
};

// Name of every known code, built once.
const std::array<std::string, kKeyCodeCount>& NameTable() {
    // A function-local static is initialised once, even with concurrent first calls, and is not
    // changed afterwards, so references to it stay valid.
    static const std::array<std::string, kKeyCodeCount> table = [] {
        std::array<std::string, kKeyCodeCount> t;
        for (const auto& n : kNamed) t[static_cast<int>(n.key)] = n.name;
        for (const auto& r : kRanges) {
            for (int c = r.first; c <= r.last; ++c) {
                if (r.letters) {
                    // Code 99 is 2 past the start of its range, which gives 'A' + 2 = "C".
                    t[c] = std::string(1, static_cast<char>('A' + (c - r.first)));
                } else {
                    int base = r.prefix[0] == 'F' ? 1 : 0;  // F1..F15, the others count from 0
                    // Code 283 gives "F" and 283 - 282 + 1, so "F2"; code 324 gives "Mouse" and
                    // 324 - 323 + 0, so "Mouse1".
                    t[c] = std::string(r.prefix) + std::to_string(c - r.first + base);
                }
            }
        }
        return t;
    }();
    return table;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold for non-ASCII bytes.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool IsKnownKeyCode(int code) {
    // The range test comes first to keep the index inside the table. None counts as known, since
    // it has a name; a gap such as 37 does not.
    return code >= 0 && code < kKeyCodeCount && !NameTable()[code].empty();
}

std::string KeyCodeName(KeyCode key) {
    int code = static_cast<int>(key);
    if (IsKnownKeyCode(code)) return NameTable()[code];
    return std::to_string(code);
}

// Scans the table in code order, ignoring case. "None" yields KeyCode::None rather than an empty
// result, so callers can tell it from an unknown name. The numbers KeyCodeName writes for unnamed
// codes are not read back: "37" finds nothing.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const auto& table = NameTable();
    for (int c = 0; c < kKeyCodeCount; ++c)
        if (!table[c].empty() && EqualsIgnoreCase(table[c], name)) return static_cast<KeyCode>(c);
    return std::nullopt;
}

KeyCode MouseButtonKey(int button) {
    if (button < 0 || button > 6) return KeyCode::None;
    // Relies on the mouse codes being consecutive: button 2 gives 323 + 2 = 325, Mouse2.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace Engine
