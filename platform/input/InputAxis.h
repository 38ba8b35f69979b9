#pragma once
/// A named input axis ("Horizontal", "Mouse X" ...): how it is read and how it moves.

#include <string>

#include "platform/input/KeyCode.h"

namespace Engine {

struct InputAxisSettings {
    enum class Source {
        Keys,         ///< positive and negative keys, smoothed by gravity and sensitivity
        MouseX,       ///< pointer movement in x this frame, in pixels, times sensitivity
        MouseY,       ///< pointer movement in y this frame
        ScrollWheel,  ///< wheel turn in y this frame, in notches, times sensitivity
    };

    std::string name;
    Source source = Source::Keys;
    KeyCode negative = KeyCode::None;
    KeyCode positive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    /// Units per second the value falls back towards 0 with no key held (keys only).
    float gravity = 3.0f;
    /// Keys: units per second the value moves towards the target. Mouse and wheel: scale.
    float sensitivity = 3.0f;
    /// Smoothed values with a magnitude below this read as 0.
    float dead = 0.001f;
    /// Pressing the opposite direction jumps to 0 first instead of gliding through it.
    bool snap = true;
    bool invert = false;
};

/// The state of one axis. Keys axes move from frame to frame; the others are per-frame values.
class InputAxis {
public:
    explicit InputAxis(InputAxisSettings settings) : settings_(std::move(settings)) {}

    const InputAxisSettings& Settings() const { return settings_; }
    /// -1..1 for key axes (after smoothing and the dead zone); scaled movement for the others.
    float Value() const { return value_; }
    /// -1, 0 or 1 for key axes; the same as Value for the others.
    float RawValue() const { return raw_; }

    /// Moves the axis by one frame of `dt` seconds. `keyTarget` is -1, 0 or 1 from the keys
    /// held; `movement` the pointer or wheel movement for the other sources.
    void Advance(float keyTarget, float movement, float dt);
    void Reset() { value_ = raw_ = smoothed_ = 0.0f; }

private:
    InputAxisSettings settings_;
    float smoothed_ = 0.0f;
    float value_ = 0.0f;
    float raw_ = 0.0f;
};

}  // namespace Engine
