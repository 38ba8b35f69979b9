#pragma once
/// One finger on the touch screen, as the Input service reports it for the current frame.

#include <glm/vec2.hpp>
#include <optional>
#include <string_view>

namespace Engine {

enum class TouchPhase {
    Began,       ///< the finger touched the screen this frame
    Moved,       ///< it moved this frame
    Stationary,  ///< it is down and did not move this frame
    Ended,       ///< it left the screen this frame (reported for one frame)
    Canceled,    ///< the system stopped tracking it this frame (reported for one frame)
};

const char* TouchPhaseName(TouchPhase phase);
/// "Began", "Moved", ... ignoring case; nothing when unknown.
std::optional<TouchPhase> TouchPhaseFromName(std::string_view name);

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       ///< pixels, origin bottom-left
    glm::vec2 deltaPosition{0.0f};  ///< pixels moved since the previous frame
    float deltaTime = 0.0f;         ///< seconds since the touch last changed
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

}  // namespace Engine
