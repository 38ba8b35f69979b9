#pragma once
/// A clip as data: its length, whether it loops, named curves (a curve named like a float
/// parameter of the state machine drives that parameter, "IK_leftFoot" and the like) and events
/// that call a method by name on the model's components when the clip's time passes them.
/// Clips carry no bone poses: this engine checks weights and times, not pixels.

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/assets/Asset.h"

namespace Engine {

class World;
class AnimationClip;

/// Keys (time in seconds, value) in time order; sampled linearly, held before the first key and
/// after the last.
struct AnimationCurve {
    std::string name;
    std::vector<glm::vec2> keys;

    /// The value at `time`; 0 without keys.
    float Evaluate(float time) const;
};

/// Calls `functionName` on every component of the model object that answers it (by-name
/// message), with `floatParameter` as the message argument; the whole event, the blend weight of
/// the clip that raised it included, is `AnimationEvent::Current()` during the call.
struct AnimationEvent {
    float time = 0.0f;  ///< seconds into the clip
    std::string functionName;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;

    /// Set while an event is being delivered (by the animation pass); null otherwise.
    struct Delivery {
        const AnimationEvent* event = nullptr;
        const AnimationClip* clip = nullptr;
        float weight = 0.0f;  ///< the clip's blend weight in the pose, 0..1
    };
    static const Delivery& Current();

private:
    friend class AnimationSystem;
    static Delivery& Slot(World& world);
};

class AnimationClip : public Asset {
public:
    float length = 1.0f;  ///< seconds
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  ///< in time order

    /// The curve named `name`, or null.
    const AnimationCurve* FindCurve(std::string_view name) const;
    /// Where `time` (seconds played, any size) falls in the clip: wrapped into [0, length) when
    /// looping, clamped to [0, length] otherwise.
    float LocalTime(float time) const;
};

}  // namespace Engine
