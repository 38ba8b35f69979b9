#pragma once
// The runner's library: runs a World for a number of frames at a fixed frame time, writing the
// trace and a readable account. The storyloom program and the scenario tests both use it.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/world/World.h"

namespace Runner {

struct RunOptions {
    int frames = 0;                ///< frames to run; used when `seconds` is not set
    std::optional<float> seconds;  ///< game-independent: frames = ceil(seconds / dt)
    float dt = 1.0f / 60.0f;       ///< fixed frame time, seconds
    bool readable = true;          ///< print a readable line per trace event
    /// Readable lines only for events whose kind starts with one of these (all when empty).
    std::vector<std::string> show;
    /// Objects (by name or path) whose world position and rotation are traced as "watch" events.
    std::vector<std::string> watch;
    int watchEvery = 1;  ///< frames between two "watch" events of one object (1: every frame)
};

struct RunSummary {
    int frames = 0;
    float gameTime = 0.0f;
    size_t events = 0;
    uint64_t warnings = 0;  ///< every warning the World logged, the scene's load included
    uint64_t errors = 0;
    /// The game asked to quit: the run ended after that frame (the last one counted).
    bool quit = false;
    /// `show` filters that matched no event and `watch` names that matched no object, with why.
    std::vector<std::string> unmatched;
};

/// Frames a run of these options takes (at least 1); an error text when the options are bad.
std::optional<int> FrameCount(const RunOptions& options, std::string& error);

/// Feeds the scripted input file `path` to `world`'s input; false with `error` for a bad file.
bool AttachInputFile(Engine::World& world, const std::string& path, std::string& error);

/// Runs `world` for the frames the options give, or until the frame in which the game asks to
/// quit (Engine::Application). Trace lines go to `trace` (if not null),
/// readable lines to `out`.
/// `beforeFirstFrame` runs once the trace is connected (a load requested on the command line shows
/// in the trace).
RunSummary Run(Engine::World& world, const RunOptions& options, std::ostream* trace, std::ostream& out,
               const std::function<void()>& beforeFirstFrame = {});

}  // namespace Runner
