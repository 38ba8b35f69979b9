#pragma once
/// A noise-driven shake of the camera's position and rotation. A burst lasts `duration` seconds
/// and fades out along `EASING`; a sustained shake (duration 0) runs until the controller turns it
/// into a fading burst (`CameraController::StopSustainShake`). Plain data held by value.
///
/// Each update samples three rows of 2D Perlin noise (one per axis) at the noise coordinate
/// `perlinSpeed`, which grows by `roughness` per second of game time, so the offsets follow game
/// time and not the frame rate. Values are in -0.5..0.5 times `magnitude` times the falloff.

#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Storyloom::Camera {

class CameraShake {
public:
    static constexpr float COEF_SHAKE_POSITION = 1.0f;
    static constexpr float COEF_SHAKE_ROTATION = 25.0f;  ///< degrees per noise unit
    static constexpr float SEED_MIN = 0.0f;
    static constexpr float SEED_MAX = 1000.0f;
    /// The fade of a burst: 1 at progress 0, 0 at progress 1, easing in and out.
    static float EASING(float progress);

    CameraShake() = default;
    /// A shake starting now. `origin` (may be null) is the source: the strength falls to nothing at
    /// `radius` world units from it; without one the shake is at full strength everywhere.
    CameraShake(float duration, float roughness, float magnitude, bool shakePosition, bool shakeRotation,
                Engine::SceneObject* origin, float radius);
    /// A copy of `other` (same seed, noise position, flags, roughness, magnitude, origin and radius)
    /// starting now and lasting `duration` seconds.
    CameraShake(float duration, const CameraShake& other);

    /// Advances the noise by this frame's game time and gives the offset for a camera at
    /// `cameraPosition`, before easing. Never NaN.
    glm::vec3 Update(const glm::vec3& cameraPosition);
    float GetEasing() const { return EASING(GetNormalizedProgress()); }
    /// (now - startTime) ÷ duration clamped to 0..1; 1 for a duration of about zero.
    float GetNormalizedProgress() const;
    bool IsComplete() const { return GetNormalizedProgress() >= 1.0f; }
    glm::vec3 GetInfluencePosition() const { return shakePosition ? glm::vec3(1.0f) : glm::vec3(0.0f); }
    glm::vec3 GetInfluenceRotation() const { return shakeRotation ? glm::vec3(1.0f) : glm::vec3(0.0f); }
    /// 1 without an origin; else 1 - clamp01(distance ÷ radius), 0 for a radius of about zero.
    float Falloff(const glm::vec3& cameraPosition) const;

    bool shakePosition = true;
    bool shakeRotation = true;
    float magnitude = 1.0f;
    float roughness = 1.0f;    ///< noise units per second
    glm::vec3 seed{0.0f};      ///< noise rows, each in SEED_MIN..SEED_MAX
    float perlinSpeed = 0.0f;  ///< noise coordinate along the rows
    float startTime = 0.0f;    ///< game-clock seconds
    float duration = 1.0f;     ///< seconds
    Engine::Ref<Engine::SceneObject> origin;
    bool hasOrigin = false;          ///< an origin was given (it may have been destroyed since)
    glm::vec3 originPosition{0.0f};  ///< where the origin was last seen
    float radius = 10.0f;            ///< world units
};

/// 2D Perlin noise in 0..1, continuous in both coordinates.
float PerlinNoise(float x, float y);

}  // namespace Storyloom::Camera
