#pragma once
// Runs a scene file through the runner's library, as `storyloom run SCENE --dt 0.02 --trace -`
// does, and gives back its trace lines.

#include <string>
#include <vector>

#include "Runner.h"

namespace Testing {

/// Runs `world` for `frames` frames of 0.02 s and gives back its trace, one JSON line per event;
/// the run's summary goes to `summary` when given.
std::vector<std::string> RunTrace(Engine::World& world, int frames, Runner::RunSummary* summary = nullptr);

/// Loads `scene` (a load problem fails the test), feeds it the input file `input` when one is
/// given, runs `frames` frames of 0.02 s and gives back the trace, one JSON line per event.
std::vector<std::string> SceneTraceLines(const std::string& scene, int frames, const std::string& input = "");

/// The same run's trace lines and the warnings its load gave (what `storyloom validate` shows).
struct SceneTrace {
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
};
SceneTrace RunSceneTrace(const std::string& scene, int frames, const std::string& input = "");

}  // namespace Testing
