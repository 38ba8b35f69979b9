// storyloom: runs Storyloom worlds headless at a fixed frame time and reports what happened.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "Demo.h"
#include "Runner.h"

namespace {

struct TraceTarget {
    std::string path;  // empty: none; "-": standard output
    std::ofstream file;
    std::ostream* stream = nullptr;

    bool Open(std::string& error) {
        if (path.empty()) return true;
        if (path == "-") {
            stream = &std::cout;
            return true;
        }
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot write the trace file '" + path + "'";
            return false;
        }
        stream = &file;
        return true;
    }
};

void AddRunOptions(CLI::App& cmd, Runner::RunOptions& options, TraceTarget& trace, float& seconds) {
    // No default_val: CLI11 would round-trip the defaults through short text and change --dt.
    cmd.add_option("--frames", options.frames, "frames to run (default " + std::to_string(options.frames) + ")");
    cmd.add_option("--seconds", seconds, "seconds to run at the frame time (instead of --frames)");
    cmd.add_option("--dt", options.dt, "fixed frame time in seconds (default 1/60)");
    cmd.add_option("--trace", trace.path, "write the trace as JSON Lines to FILE, or - for standard output");
}

int RunDemo(Runner::RunOptions options, TraceTarget& trace, float seconds) {
    if (seconds > 0) options.seconds = seconds;
    std::string error;
    if (!Runner::FrameCount(options, error)) {
        std::cerr << "storyloom demo: " << error << '\n';
        return 2;
    }
    if (!trace.Open(error)) {
        std::cerr << "storyloom demo: " << error << '\n';
        return 2;
    }
    Engine::World world;
    Runner::BuildDemo(world);
    std::ostream& out = trace.stream == &std::cout ? std::cerr : std::cout;
    auto summary = Runner::Run(world, options, trace.stream, out);
    world.Quit();
    std::fprintf(trace.stream == &std::cout ? stderr : stdout,
                 "ran %d frames (%.2f s of game time): %zu events, %llu warnings, %llu errors\n", summary.frames,
                 static_cast<double>(summary.gameTime), summary.events,
                 static_cast<unsigned long long>(summary.warnings), static_cast<unsigned long long>(summary.errors));
    return summary.errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"storyloom: runs Storyloom worlds headless at a fixed frame time and reports what happened"};
    app.require_subcommand(1);

    Runner::RunOptions demoOptions;
    demoOptions.frames = 150;
    TraceTarget demoTrace;
    float demoSeconds = 0;
    auto* demo = app.add_subcommand("demo", "run the built-in demo world (a door, a lamp, a visitor)");
    AddRunOptions(*demo, demoOptions, demoTrace, demoSeconds);

    CLI11_PARSE(app, argc, argv);
    if (*demo) return RunDemo(demoOptions, demoTrace, demoSeconds);
    return 2;
}
