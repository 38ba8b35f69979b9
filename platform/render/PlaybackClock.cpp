/*
 * Moves a playback clock through a piece and decides what happens at its end. Each frame
 * Playback's Update asks the subclass for the played seconds, the length and the end rule, then
 * hands them to Advance.
 */
#include "platform/render/PlaybackClock.h"

#include <algorithm>
#include <cmath>

#include "platform/world/World.h"

namespace Engine {

void PlaybackClock::Seek(double time, double length) {
    // NaN and both infinities go to 0, not to the end. A negative length counts as 0, because
    // clamp needs its upper bound no lower than its lower one.
    time_ = std::clamp(std::isfinite(time) ? time : 0.0, 0.0, std::max(length, 0.0));
}

void PlaybackClock::Advance(double seconds, double length, PlaybackEnd end) {
    // Written as a negated test so that a NaN step is refused too.
    if (!playing_ || !(seconds > 0.0)) return;
    time_ += seconds;
    if (time_ < length) return;
    if (end == PlaybackEnd::Loop && length > 0.0) {
        // Keeps the overshoot, even across several laps: at 9.5 of 10 seconds, a step of 21 gives
        // 30.5 and lands on 0.5. A loop of zero length takes the Stop branch instead.
        time_ = std::fmod(time_, length);
    } else if (end == PlaybackEnd::Hold || end == PlaybackEnd::Finish) {
        time_ = std::max(length, 0.0);
        if (end == PlaybackEnd::Finish) playing_ = false;
    } else {
        Stop();
    }
}

void Playback::Awake() {
    if (playOnAwake) Play();
}

void Playback::Update() {
    clock_.Advance(Played(GetWorld().GetTime().DeltaTime()), Length(), End());
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Playback, Component> kPlayback("Engine.Playback", [](auto& t) {
    t.Summary("Base of the players: a clock that plays, pauses and stops.");
    t.Field("playOnAwake", &Playback::playOnAwake);
    t.Message("Play", &Playback::Play);
    t.Message("Pause", &Playback::Pause);
    t.Message("Stop", &Playback::Stop);
});

}  // namespace
}  // namespace Engine
