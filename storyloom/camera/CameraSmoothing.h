#pragma once
/// The camera's smoothing steps, exact in time: each takes the target where it was at the start
/// of the frame and where it is now, treats it as moving evenly in between, and gives where the
/// smoothed value is at the end of the frame. A camera following a moving target therefore takes
/// the same path at any frame rate (a step that held the target still over the frame would trail
/// it by half a frame more at 30 frames per second than at 60).
///
/// For a target that stands still they are the usual forms: `SmoothTowards` is critically damped
/// smoothing with smooth time `smoothTime` (seconds, at least 0.0001), `FollowTowards` the
/// per-frame interpolation by `rate × frame time`: exactly `rate ÷ 60` of the way at 60 frames per
/// second, and the same path at any other frame time (all the way once `rate` reaches 60). Frame time ≤ 0
/// changes nothing; a result is never NaN for finite input.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Storyloom::Camera {

glm::vec3 SmoothTowards(const glm::vec3& current, const glm::vec3& previousTarget, const glm::vec3& target,
                        glm::vec3& velocity, float smoothTime, float frameTime);
/// Angles in degrees along the shortest way (not wrapped).
float SmoothTowardsAngle(float current, float previousTarget, float target, float& velocity, float smoothTime,
                         float frameTime);

float FollowTowards(float current, float previousTarget, float target, float rate, float frameTime);
glm::quat FollowTowards(const glm::quat& current, const glm::quat& previousTarget, const glm::quat& target,
                        float rate, float frameTime);

/// The smoothed target of a motor and where it was on the previous frame: `Step` gives the
/// target's previous value (the target itself on the first step and after `Restart`).
template <class T>
struct MovingTarget {
    T last{};
    bool known = false;
    T Step(const T& target) {
        const T previous = known ? last : target;
        last = target;
        known = true;
        return previous;
    }
    void Restart() { known = false; }
};

}  // namespace Storyloom::Camera
