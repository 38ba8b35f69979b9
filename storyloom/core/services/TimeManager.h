#pragma once
/// Layered time scale: each layer asks for a scale (at once or smoothly over a duration); the
/// slowest layer wins. Sets the engine's time scale and the physics step (scale × 0.02 s).

#include <map>

#include "storyloom/core/services/Singleton.h"

namespace Storyloom::Core {

class TimeManager : public Singleton<TimeManager> {
public:
    static constexpr const char* SERVICE_NAME = "TimeManager";
    static constexpr int LAYER_DEFAULT = 0;
    static constexpr float PHYSICS_TIMESTEP = 0.02f;

    struct TimeData {
        float to = 1.0f;
        float from = 1.0f;
        float duration = 0.0f;   ///< seconds of game time
        float startTime = 0.0f;  ///< game time when set
        /// The layer's scale at game time `now`.
        float Get(float now) const;
    };

    void SetTimeScale(float timeScale, int layer = LAYER_DEFAULT);
    void SetSmoothTimeScale(float timeScale, float duration, int layer = LAYER_DEFAULT);

    void Update() override;

    std::map<int, TimeData> timeScales;
    /// Game time until which smooth changes may still be running.
    float iterateTime = 0.0f;

private:
    void Recalculate();
    bool pendingFinal_ = false;
};

}  // namespace Storyloom::Core
