/*
 * Reduces the scales asked for by the layers to one engine scale. An immediate request
 * recalculates on the spot; a smooth one only stores its curve and moves iterateTime out, and
 * Update then recalculates each frame up to that time and once after it.
 */
#include "storyloom/core/services/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace Storyloom::Core {

namespace {
float Now() { return Engine::World::Current() ? Engine::World::Current()->GetTime().GameTime() : 0.0f; }
}  // namespace

float TimeManager::TimeData::Get(float now) const {
    // Immediate requests store duration 0 and end here, before the division.
    if (std::abs(duration) < 1e-6f || duration < 0.0f) return to;
    float u = std::clamp((now - startTime) / duration, 0.0f, 1.0f);
    // Smoothstep easing: from 1 to 0 over 2 s, 0.5 s in, u is 0.25, s is 0.15625 and the scale
    // 0.84375.
    float s = u * u * (3.0f - 2.0f * u);
    return from + (to - from) * s;
}

void TimeManager::SetTimeScale(float timeScale, int layer) {
    if (std::isnan(timeScale)) return;
    timeScales[layer] = TimeData{timeScale, 1.0f, 0.0f, Now()};
    Recalculate();
}

void TimeManager::SetSmoothTimeScale(float timeScale, float duration, int layer) {
    if (std::isnan(timeScale)) return;
    float now = Now();
    // Written as a negation so that a NaN duration also lands here.
    if (!(duration > 0.0f)) {  // no duration: at once
        SetTimeScale(timeScale, layer);
        return;
    }
    // The later end is kept, so a short change does not cut off a longer one on another layer.
    iterateTime = std::max(iterateTime, now + duration);
    auto it = timeScales.find(layer);
    // Starts from the layer's present value, so replacing a change midway causes no jump.
    float from = it != timeScales.end() ? it->second.Get(now) : 1.0f;
    timeScales[layer] = TimeData{timeScale, from, duration, now};
    pendingFinal_ = true;
}

void TimeManager::Update() {
    float now = Now();
    if (now <= iterateTime) {
        Recalculate();
    } else if (pendingFinal_) {
        // One last recalculation past the end, so the scale lands on its target.
        Recalculate();
        pendingFinal_ = false;
    }
}

void TimeManager::Recalculate() {
    float now = Now();
    float scale = timeScales.empty() ? 1.0f : 99.0f;
    // A layer asking for 1 still holds back a faster one: 1 and 2 give 1.
    for (auto& [layer, data] : timeScales) scale = std::min(scale, data.Get(now));
    scale = std::max(0.0f, scale);
    Engine::Time& time = GetWorld().GetTime();
    time.SetTimeScale(scale);
    // At scale 0 the physics step keeps its last positive value.
    if (scale > 0.0f) time.SetFixedDeltaTime(scale * PHYSICS_TIMESTEP);
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<TimeManager, Component> kTimeManager("Storyloom.Core.TimeManager", [](auto& t) {
    t.State("iterateTime", &TimeManager::iterateTime);
});

}  // namespace
}  // namespace Storyloom::Core
