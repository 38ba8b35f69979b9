/*
 * Turns seeded Perlin noise into camera offsets that weaken with distance from an optional origin.
 * The constructor picks three noise rows and the start time, and Update then moves along those
 * rows and samples one value per axis. Update changes the noise coordinate, so a second call in
 * the same frame advances the shake twice. The fade over time is kept apart: Update does not apply
 * it, and GetEasing derives it from the clock. Without a current world, both the time and the
 * frame step read as 0.
 */
#include "storyloom/camera/CameraShake.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/math/Angles.h"
#include "platform/world/World.h"

namespace Storyloom::Camera {
namespace {

constexpr float kTiny = 1e-5f;

float Now() {
    Engine::World* world = Engine::World::Current();
    return world ? world->GetTime().GameTime() : 0.0f;
}

float FrameTime() {
    Engine::World* world = Engine::World::Current();
    return world ? world->GetTime().DeltaTime() : 0.0f;
}

// A hash of the lattice point, the same on every machine (no table, no global state).
uint32_t Hash(int32_t x, int32_t y) {
    // Unsigned arithmetic wraps by definition, so negative lattice coordinates hash predictably
    // too.
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Dot product of the lattice point's gradient (one of eight unit directions) with the offset.
float Gradient(int32_t x, int32_t y, float dx, float dy) {
    static constexpr float kDiagonal = 0.70710678f;
    static constexpr float kDirections[8][2] = {{1, 0},
                                                {-1, 0},
                                                {0, 1},
                                                {0, -1},
                                                {kDiagonal, kDiagonal},
                                                {-kDiagonal, kDiagonal},
                                                {kDiagonal, -kDiagonal},
                                                {-kDiagonal, -kDiagonal}};
    const float* g = kDirections[Hash(x, y) & 7u];
    return g[0] * dx + g[1] * dy;
}

// Rises from 0 to 1 with zero slope at both ends, so neighbouring noise cells join without a
// crease; Fade(0.5) is 0.5.
float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

}  // namespace

float PerlinNoise(float x, float y) {
    // 0.5 is the middle of the range, which Update turns into no offset.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    // Floor rather than truncation keeps dx and dy in 0..1 below zero as well: x = -0.25 gives fx
    // = -1 and dx = 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    // Coordinates wrap far out so that the lattice index stays an exact integer.
    const auto ix = static_cast<int32_t>(std::fmod(fx, 65536.0f)),
               iy = static_cast<int32_t>(std::fmod(fy, 65536.0f));
    const float dx = x - fx, dy = y - fy;
    const float u = Fade(dx), v = Fade(dy);
    const float a =
        Gradient(ix, iy, dx, dy) + u * (Gradient(ix + 1, iy, dx - 1, dy) - Gradient(ix, iy, dx, dy));
    const float b = Gradient(ix, iy + 1, dx, dy - 1) +
                    u * (Gradient(ix + 1, iy + 1, dx - 1, dy - 1) - Gradient(ix, iy + 1, dx, dy - 1));
    const float n = a + v * (b - a);  // within about ±0.71
    return std::clamp(0.5f + n * 0.70710678f, 0.0f, 1.0f);
}

float CameraShake::EASING(float progress) {
    // At progress 0.25 the result is 1 - 0.0625 * 2.5 = 0.84375.
    const float t = Engine::Clamp01(progress);
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

CameraShake::CameraShake(float duration_, float roughness_, float magnitude_, bool shakePosition_,
                         bool shakeRotation_, Engine::SceneObject* origin_, float radius_) {
    Engine::World* world = Engine::World::Current();
    if (world) {
        // Separate rows keep the three axes from moving in step.
        std::uniform_real_distribution<float> row(SEED_MIN, SEED_MAX);
        seed = {row(world->Random()), row(world->Random()), row(world->Random())};
    }
    startTime = Now();
    duration = duration_;
    magnitude = magnitude_;
    roughness = roughness_;
    shakePosition = shakePosition_;
    shakeRotation = shakeRotation_;
    if (origin_) {
        origin = Engine::Ref<Engine::SceneObject>(origin_);
        hasOrigin = true;
        originPosition = origin_->GetTransform().Position();
        radius = radius_;
    }
}

// Keeping the seed and perlinSpeed lets the noise carry on from where the other shake stood,
// without a jump.
CameraShake::CameraShake(float duration_, const CameraShake& other) : CameraShake(other) {
    startTime = Now();
    duration = duration_;
}

float CameraShake::GetNormalizedProgress() const {
    if (!(duration > kTiny)) return 1.0f;  // also a NaN duration: over at once
    const float progress = (Now() - startTime) / duration;
    return std::isnan(progress) ? 1.0f : Engine::Clamp01(progress);
}

float CameraShake::Falloff(const glm::vec3& cameraPosition) const {
    // Tests the flag and not the reference, so a shake whose origin is gone still fades around
    // originPosition. With radius 10, a camera 4 units away gets 0.6.
    if (!hasOrigin) return 1.0f;
    if (radius <= kTiny) return 0.0f;
    return 1.0f - Engine::Clamp01(glm::length(originPosition - cameraPosition) / radius);
}

glm::vec3 CameraShake::Update(const glm::vec3& cameraPosition) {
    // The coordinate advances before sampling: the sample then belongs to the current time, and
    // the offsets are the same at every frame rate.
    perlinSpeed += FrameTime() * roughness;
    if (!std::isfinite(perlinSpeed)) perlinSpeed = 0.0f;
    if (Engine::SceneObject* o = origin.Get()) originPosition = o->GetTransform().Position();
    const glm::vec3 n(PerlinNoise(perlinSpeed, seed.x) - 0.5f, PerlinNoise(perlinSpeed, seed.y) - 0.5f,
                      PerlinNoise(perlinSpeed, seed.z) - 0.5f);
    // With noise 0.9, magnitude 2 and falloff 0.6, an axis moves by 0.4 * 1.2 = 0.48.
    const glm::vec3 offset = n * (magnitude * Falloff(cameraPosition));
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
        return glm::vec3(0.0f);
    return offset;
}

}  // namespace Storyloom::Camera
