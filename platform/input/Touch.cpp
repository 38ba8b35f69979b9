/*
 * Converts touch phases and cursor lock modes to their names, and phase names back to values, for
 * parsing and messages.
 */
#include "platform/input/Touch.h"

#include <cctype>

#include "platform/input/InputEvent.h"

namespace Engine {

namespace {
// Indexed by the enum's value, so the order must match TouchPhase.
constexpr const char* kPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
}

const char* TouchPhaseName(TouchPhase phase) {
    int i = static_cast<int>(phase);
    return i >= 0 && i < 5 ? kPhaseNames[i] : "?";
}

std::optional<TouchPhase> TouchPhaseFromName(std::string_view name) {
    for (int i = 0; i < 5; ++i) {
        std::string_view n = kPhaseNames[i];
        // Equal lengths make name[k] valid below and rule out prefixes.
        if (n.size() != name.size()) continue;
        bool same = true;
        // tolower is undefined for negative values, hence the unsigned char casts.
        for (size_t k = 0; k < n.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(n[k])) ==
                   std::tolower(static_cast<unsigned char>(name[k]));
        if (same) return static_cast<TouchPhase>(i);
    }
    return std::nullopt;
}

const char* CursorLockModeName(CursorLockMode mode) {
    switch (mode) {
        case CursorLockMode::None:
            return "None";
        case CursorLockMode::Locked:
            return "Locked";
        case CursorLockMode::Confined:
            return "Confined";
    }
    return "?";
}

}  // namespace Engine
