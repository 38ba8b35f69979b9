#pragma once
/// The clock of something that plays for a length of time (a video, a sequence): playing, paused
/// or stopped, and the time reached. Playing advances it by the frame's game time; at the end it
/// wraps, holds or stops as its owner says. Stopping goes back to the start.
///
/// `Playback` is the component base of the players (VideoPlayer, Director): the clock, the
/// by-name messages "Play", "Pause" and "Stop", and playing from the start when `playOnAwake`.

#include "platform/scene/Component.h"

namespace Engine {

enum class PlaybackEnd {
    Loop,    ///< wraps to the start and plays on
    Hold,    ///< stays at the end, still playing
    Finish,  ///< stops at the end
    Stop,    ///< stops and goes back to the start
};

class PlaybackClock {
public:
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    /// Seconds from the start (0 .. the length).
    double Time() const { return time_; }

    /// Plays from where it is (a paused clock resumes, a stopped one starts at 0).
    void Play() {
        playing_ = true;
        paused_ = false;
    }
    /// Stops advancing, keeping the time; a stopped clock stays stopped.
    void Pause() {
        if (!playing_) return;
        playing_ = false;
        paused_ = true;
    }
    /// Stops and goes back to the start.
    void Stop() {
        playing_ = paused_ = false;
        time_ = 0.0;
    }
    /// Sets the time (clamped to 0 .. `length`).
    void Seek(double time, double length);
    /// Moves on by `seconds` while playing, for a piece `length` seconds long.
    void Advance(double seconds, double length, PlaybackEnd end);

private:
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
};

class Playback : public Component {
public:
    /// Starts playing when the component wakes.
    bool playOnAwake = true;

    /// Plays from where it is (a paused player resumes, a stopped one starts at 0).
    void Play() { clock_.Play(); }
    /// Stops advancing, keeping the time.
    void Pause() { clock_.Pause(); }
    /// Stops and goes back to the start.
    void Stop() { clock_.Stop(); }
    bool isPlaying() const { return clock_.IsPlaying(); }
    bool isPaused() const { return clock_.IsPaused(); }
    /// Seconds from the start.
    double time() const { return clock_.Time(); }
    /// Clamped to 0 .. the length.
    void SetTime(double seconds) { clock_.Seek(seconds, Length()); }

    void Awake() override;
    void Update() override;

protected:
    /// Seconds the piece lasts.
    virtual double Length() const = 0;
    /// Piece seconds played in a frame of `deltaTime` game seconds.
    virtual double Played(double deltaTime) const { return deltaTime; }
    /// What happens at the end.
    virtual PlaybackEnd End() const = 0;

private:
    PlaybackClock clock_;
};

}  // namespace Engine
