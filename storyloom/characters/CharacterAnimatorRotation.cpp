/*
 * Turns a model's extra pitch, yaw and roll towards targets stored with the time they were set.
 * Update must run every frame, because the getters only read the stored values.
 */
#include "storyloom/characters/CharacterAnimatorRotation.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"

namespace Storyloom::Characters {

void CharacterAnimatorRotation::AnimFloat::SetTarget(float degrees, float now) {
    // An angle that is not a number would turn the model into one: the last good target stays.
    if (!std::isfinite(degrees)) return;
    target = degrees;
    time = now;
}

float CharacterAnimatorRotation::AnimFloat::Update(float now) {
    if (value == target) return value;
    const float t = std::clamp((now - time) / ROTATION_SMOOTH, 0.0f, 1.0f);
    // The step starts from the value already reached, so it is not linear: a target of 10 from 0,
    // updated after 0.05 s and 0.075 s, gives 5 and then 8.75.
    value = Engine::LerpAngle(value, target, t);
    return value;
}

void CharacterAnimatorRotation::Update(float now) {
    x.Update(now);
    y.Update(now);
    z.Update(now);
}

void CharacterAnimatorRotation::SetQuaternion(const glm::quat& rotation, float now) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(rotation[i])) return;
    const glm::vec3 e = Engine::EulerAngles(rotation);
    SetPitch(e.x, now);
    SetYaw(e.y, now);
    SetRoll(e.z, now);
}

glm::quat CharacterAnimatorRotation::GetCurrentRotation() const {
    return Engine::Euler(x.value, y.value, z.value);
}

glm::quat CharacterAnimatorRotation::GetTargetRotation() const {
    return Engine::Euler(x.target, y.target, z.target);
}

}  // namespace Storyloom::Characters
