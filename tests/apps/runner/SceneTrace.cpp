#include "SceneTrace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Runner.h"
#include "SceneRun.h"

namespace Testing {

std::vector<std::string> SceneTraceLines(const std::string& scene, int frames, const std::string& input) {
    return RunSceneTrace(scene, frames, input).lines;
}

SceneTrace RunSceneTrace(const std::string& scene, int frames, const std::string& input) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
    EXPECT_TRUE(loaded.Ok()) << (loaded.problems.empty() ? "" : loaded.problems[0]);
    if (!loaded.world) return {};
    SceneTrace run;
    run.warnings = loaded.warnings;
    std::string error;
    if (!input.empty()) {
        EXPECT_TRUE(Runner::AttachInputFile(*loaded.world, input, error)) << error;
    }
    Runner::RunOptions options;
    options.frames = frames;
    options.dt = 0.02f;
    std::ostringstream trace, out;
    Runner::Run(*loaded.world, options, &trace, out);
    std::istringstream in(trace.str());
    for (std::string l; std::getline(in, l);) run.lines.push_back(l);
    return run;
}

}  // namespace Testing
