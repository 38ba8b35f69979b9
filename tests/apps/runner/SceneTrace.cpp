/*
 * Loads a scene file, attaches its input, runs the world through the runner and splits the trace
 * text into lines. The trace is collected in memory, so the lines come back only once the run has
 * ended.
 */
#include "SceneTrace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "SceneRun.h"

namespace Testing {

std::vector<std::string> SceneTraceLines(const std::string& scene, int frames, const std::string& input) {
    return RunSceneTrace(scene, frames, input).lines;
}

SceneTrace RunSceneTrace(const std::string& scene, int frames, const std::string& input) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
    EXPECT_TRUE(loaded.Ok()) << (loaded.problems.empty() ? "" : loaded.problems[0]);
    // EXPECT_TRUE records a failure but goes on, so a missing world has to stop here, before it is
    // dereferenced.
    if (!loaded.world) return {};
    SceneTrace run;
    run.warnings = loaded.warnings;
    std::string error;
    if (!input.empty()) {
        EXPECT_TRUE(Runner::AttachInputFile(*loaded.world, input, error)) << error;
    }
    run.lines = RunTrace(*loaded.world, frames);
    return run;
}

std::vector<std::string> RunTrace(Engine::World& world, int frames, Runner::RunSummary* summary) {
    Runner::RunOptions options;
    options.frames = frames;
    options.dt = 0.02f;
    // `out` takes what else the runner writes and is dropped.
    std::ostringstream trace, out;
    Runner::RunSummary result = Runner::Run(world, options, &trace, out);
    if (summary) *summary = result;
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

}  // namespace Testing
