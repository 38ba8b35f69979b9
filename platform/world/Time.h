#pragma once
/// Frame time of the World, in seconds. Values are `float` like every engine number; they are
/// accumulated in double so that long runs do not drift. Inside a fixed step, `GameTime()` and
/// `DeltaTime()` give the fixed-step clock, as physics code expects.

#include <cstdint>

namespace Engine {

class Time {
public:
    /// Scaled game time of the current frame (of the current fixed step inside FixedUpdate).
    float GameTime() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : gameTime_); }
    /// Scaled frame time (the fixed step inside FixedUpdate).
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float UnscaledTime() const { return static_cast<float>(unscaledTime_); }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Real time since the World started (the runner derives it from the fixed frame time).
    float RealTime() const { return static_cast<float>(realTime_); }
    float FixedTime() const { return static_cast<float>(fixedTime_); }
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    /// Largest frame time that game time advances by in one frame (seconds).
    float MaximumDeltaTime() const { return maximumDeltaTime_; }
    uint64_t FrameCount() const { return frameCount_; }
    uint64_t FixedStepCount() const { return fixedStepCount_; }
    bool InFixedStep() const { return inFixedStep_; }

    double GameTimeExact() const { return gameTime_; }
    double RealTimeExact() const { return realTime_; }

    /// Clamped to ≥ 0; NaN is ignored.
    void SetTimeScale(float scale);
    /// Seconds of game time per fixed step; values ≤ 0 or NaN are ignored.
    void SetFixedDeltaTime(float seconds);
    void SetMaximumDeltaTime(float seconds);

    // The frame loop's side: the World's Step calls these, nothing else should.
    /// Starts a frame of `dt` real seconds (finite, ≥ 0): counts it and advances every clock;
    /// game time by at most MaximumDeltaTime × time scale.
    void AdvanceFrame(float dt);
    /// Takes one fixed step of `step` seconds out of the game time accumulated so far, if it
    /// holds one, and enters it (GameTime and DeltaTime then give the fixed clock). False when
    /// none is left; the accumulator then never stays below zero.
    bool EnterFixedStep(double step);
    void LeaveFixedStep() { inFixedStep_ = false; }

private:
    double gameTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double realTime_ = 0.0;
    double fixedTime_ = 0.0;
    double accumulator_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1.0f;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    uint64_t frameCount_ = 0;
    uint64_t fixedStepCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace Engine
