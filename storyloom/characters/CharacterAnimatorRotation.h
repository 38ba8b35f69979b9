#pragma once
/// An extra rotation of a character's model on top of its heading (a lean, a look up or down): a
/// pitch, a yaw and a roll follower, each reaching a new target 0.1 s after it was set.

#include <glm/gtc/quaternion.hpp>

namespace Storyloom::Characters {

class CharacterAnimatorRotation {
public:
    static constexpr float ROTATION_SMOOTH = 0.1f;

    /// One angle (degrees): `value` moves towards `target` by angular interpolation with the
    /// fraction (now − `time`) ÷ ROTATION_SMOOTH, so it is on the target ROTATION_SMOOTH seconds
    /// after the target was set.
    struct AnimFloat {
        float target = 0;
        float value = 0;
        float time = -100;  ///< when `target` was set (game time)
        /// An angle that is not a finite number is ignored.
        void SetTarget(float degrees, float now);
        float Update(float now);
    };

    AnimFloat x, y, z;  ///< pitch, yaw, roll

    /// Moves the three followers; the character animator calls it once per frame.
    void Update(float now);
    void SetPitch(float degrees, float now) { x.SetTarget(degrees, now); }
    void SetYaw(float degrees, float now) { y.SetTarget(degrees, now); }
    void SetRoll(float degrees, float now) { z.SetTarget(degrees, now); }
    /// Targets from a rotation's Euler angles; a rotation that is not finite is ignored.
    void SetQuaternion(const glm::quat& rotation, float now);
    glm::quat GetCurrentRotation() const;
    glm::quat GetTargetRotation() const;
};

}  // namespace Storyloom::Characters
