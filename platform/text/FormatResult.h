#pragma once
/// The outcome of a formatting call: the text, or a message that says what in the input is wrong.
/// Formatters never throw.

#include <string>

namespace Engine {

struct FormatResult {
    bool ok = true;
    std::string text;   ///< the formatted text (empty on failure)
    std::string error;  ///< what is wrong, empty on success

    explicit operator bool() const { return ok; }

    static FormatResult Ok(std::string text) { return {true, std::move(text), {}}; }
    static FormatResult Error(std::string message) { return {false, {}, std::move(message)}; }
};

}  // namespace Engine
