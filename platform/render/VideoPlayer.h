#pragma once
/// A video player's clock, headless: a clip of `length` seconds that plays, pauses and stops,
/// advancing by the frame's game time × `playbackSpeed` while its component is active and
/// enabled. A clip that is not looping stops at its end. Nothing is decoded or shown.

#include "platform/render/PlaybackClock.h"

namespace Engine {

class VideoPlayer : public Playback {
public:
    /// The clip's length in seconds (at least 0).
    float length = 0.0f;
    bool isLooping = false;
    /// Clip seconds per game second (at least 0).
    float playbackSpeed = 1.0f;

protected:
    double Length() const override { return length; }
    double Played(double deltaTime) const override { return deltaTime * playbackSpeed; }
    PlaybackEnd End() const override { return isLooping ? PlaybackEnd::Loop : PlaybackEnd::Finish; }
};

}  // namespace Engine
