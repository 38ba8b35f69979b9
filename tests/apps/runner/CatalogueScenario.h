#pragma once
// Runs a catalogue scenario scene (tests/scenarios/catalogue/) through the runner, as a designer
// does with `storyloom run --trace`, and gives back what a designer reads: the trace lines and the
// warnings of the load.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "SceneRun.h"

namespace Testing {

inline std::string CatalogueScenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/catalogue/" + file;
}

struct ScenarioRun {
    std::vector<std::string> trace;     ///< without the "action.run" lines
    std::vector<std::string> warnings;  ///< what `storyloom validate` shows for the scene
};

/// Loads `scene` (a file name under tests/scenarios/catalogue), feeds it `input` (likewise, when
/// given) and runs it for `frames` frames of `dt` seconds.
inline ScenarioRun RunCatalogueScenario(const std::string& scene, int frames, const std::string& input = "",
                                        float dt = 0.02f) {
    ScenarioRun run;
    Runner::LoadedScene loaded = Runner::LoadSceneFile(CatalogueScenario(scene), "", 0, false);
    EXPECT_TRUE(loaded.Ok() && loaded.problems.empty())
        << (loaded.problems.empty() ? "" : loaded.problems[0]);
    if (!loaded.world) return run;
    run.warnings = loaded.warnings;
    std::string error;
    if (!input.empty()) {
        EXPECT_TRUE(Runner::AttachInputFile(*loaded.world, CatalogueScenario(input), error)) << error;
    }
    Runner::RunOptions options;
    options.frames = frames;
    options.dt = dt;
    std::ostringstream trace, out;
    Runner::Run(*loaded.world, options, &trace, out);
    std::istringstream in(trace.str());
    for (std::string l; std::getline(in, l);)
        if (l.find(R"("kind":"action.run")") == std::string::npos) run.trace.push_back(l);
    return run;
}

}  // namespace Testing
