#pragma once
/// The engine's sequencer director, headless: the clock of a sequence `duration` seconds long
/// that plays, pauses and stops, advancing by the frame's game time while its component is active
/// and enabled. At the end it holds, loops or stops (back to the start) as `wrapMode` says.

#include "platform/render/PlaybackClock.h"

namespace Engine {

enum class DirectorWrapMode { Hold = 0, Loop = 1, None = 2 };

class Director : public Playback {
public:
    /// The sequence's length in seconds (at least 0).
    float duration = 0.0f;
    DirectorWrapMode wrapMode = DirectorWrapMode::None;

protected:
    double Length() const override { return duration; }
    PlaybackEnd End() const override {
        if (wrapMode == DirectorWrapMode::Hold) return PlaybackEnd::Hold;
        return wrapMode == DirectorWrapMode::Loop ? PlaybackEnd::Loop : PlaybackEnd::Stop;
    }
};

}  // namespace Engine
