#pragma once
/// Key codes of keyboard keys and mouse buttons. The numbering is the one the game's data uses
/// (32 space, 97..122 letters, 273..276 arrows, 323..329 mouse buttons 0..6), so codes stored in
/// scene files and igniters can be cast straight to KeyCode.

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Clear = 12,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Exclaim = 33,
    DoubleQuote = 34,
    Hash = 35,
    Dollar = 36,
    Ampersand = 38,
    Quote = 39,
    LeftParen = 40,
    RightParen = 41,
    Asterisk = 42,
    Plus = 43,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Colon = 58,
    Semicolon = 59,
    Less = 60,
    Equals = 61,
    Greater = 62,
    Question = 63,
    At = 64,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    Caret = 94,
    Underscore = 95,
    BackQuote = 96,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod = 266,
    KeypadDivide = 267,
    KeypadMultiply = 268,
    KeypadMinus = 269,
    KeypadPlus = 270,
    KeypadEnter = 271,
    KeypadEquals = 272,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
    Numlock = 300,
    CapsLock = 301,
    ScrollLock = 302,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    LeftCommand = 310,
    RightCommand = 311,
    Mouse0 = 323, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
};

/// One past the largest key code; key state arrays have this many entries.
inline constexpr int kKeyCodeCount = 330;

/// True for codes that name a key or mouse button in the list above.
bool IsKnownKeyCode(int code);

/// The key's name as written in input files and traces ("E", "Space", "Alpha1", "Mouse0"); the
/// number for codes that have no name.
std::string KeyCodeName(KeyCode key);

/// The key named `name`, ignoring case ("e", "E", "space", "LeftShift"); nothing when unknown.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

/// Mouse button 0..6 as a key code (Mouse0..Mouse6); None outside that range.
KeyCode MouseButtonKey(int button);

}  // namespace Engine
