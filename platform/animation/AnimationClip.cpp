/*
 * Samples animation clips and holds the event being delivered. LocalTime maps a running time into
 * the clip, FindCurve picks a curve by name, and Evaluate reads it. Evaluate does no looping of
 * its own, so a caller maps the time first. Slot gives write access to the delivery that Current
 * then reads.
 */
#include "platform/animation/AnimationClip.h"

#include <cmath>

#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Engine {

// Keys must be sorted by time. Outside their range the end values hold; no keys give 0.
float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().x) return keys.front().y;
    if (time >= keys.back().x) return keys.back().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        const glm::vec2& a = keys[i - 1];
        const glm::vec2& b = keys[i];
        if (time > b.x) continue;
        const float span = b.x - a.x;
        // With keys (0, 0) and (2, 10), time 0.5 gives 0 + 10 * 0.25 = 2.5.
        return span > 0.0f ? a.y + (b.y - a.y) * ((time - a.x) / span) : b.y;
    }
    return keys.back().y;
}

namespace {
// The event being delivered; per World, so that a test's World never sees another's.
struct CurrentDelivery {
    AnimationEvent::Delivery value;
};
const AnimationEvent::Delivery kNoDelivery{};
}  // namespace

const AnimationEvent::Delivery& AnimationEvent::Current() {
    World* world = World::Current();
    // Without a current World, callers get an empty delivery instead of a null.
    return world ? world->Local<CurrentDelivery>().value : kNoDelivery;
}

AnimationEvent::Delivery& AnimationEvent::Slot(World& world) {
    return world.Local<CurrentDelivery>().value;
}

const AnimationCurve* AnimationClip::FindCurve(std::string_view name) const {
    // The first match wins, and the pointer is valid only while curves is unchanged.
    for (const AnimationCurve& c : curves)
        if (c.name == name) return &c;
    return nullptr;
}

float AnimationClip::LocalTime(float time) const {
    if (!(length > 0.0f)) return 0.0f;
    if (loop) {
        float t = std::fmod(time, length);
        // fmod keeps the sign of the time: with length 2, -0.5 becomes 1.5, and 5 becomes 1.
        return t < 0.0f ? t + length : t;
    }
    return time < 0.0f ? 0.0f : (time > length ? length : time);
}

namespace {
const TypeRegistrar<AnimationCurve> kCurve("Engine.AnimationCurve", [](auto& t) {
    t.Summary(
        "Keys (time in seconds, value), sampled linearly; a curve named like a float parameter drives it.");
    t.Field("name", &AnimationCurve::name);
    t.Field("keys", &AnimationCurve::keys);
});

const TypeRegistrar<AnimationEvent> kEvent("Engine.AnimationEvent", [](auto& t) {
    t.Summary("Calls a method by name on the model's components when the clip's time passes it.");
    t.Field("time", &AnimationEvent::time).Unit("seconds").Min(0);
    t.Field("functionName", &AnimationEvent::functionName);
    t.Field("floatParameter", &AnimationEvent::floatParameter);
    t.Field("intParameter", &AnimationEvent::intParameter);
    t.Field("stringParameter", &AnimationEvent::stringParameter);
});

const TypeRegistrar<AnimationClip, Asset> kClip("Engine.AnimationClip", [](auto& t) {
    t.Summary("A clip as data: length, loop, named curves and events by method name.");
    t.Field("length", &AnimationClip::length).Unit("seconds").Min(0);
    t.Field("loop", &AnimationClip::loop);
    t.Field("curves", &AnimationClip::curves);
    t.Field("events", &AnimationClip::events);
});
}  // namespace

}  // namespace Engine
